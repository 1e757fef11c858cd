import Button from '../button';
import Image from '../image';
import Modal from './modal';
import Title from '../title';
import type { UseConfirmReturnedType } from './use-confirm';
import styles from './modal.module.css';

export type ConfirmProps = Partial<UseConfirmReturnedType<any>> & {
  onClose?: () => void;
};

export function Confirm({ isOpen, close, callback, callbackData, title, subtitle, okText, closeText, onClose }: ConfirmProps) {
  const picture = (callbackData?.value as { img?: unknown } | undefined)?.img;
  const answer = (value: boolean) => {
    callback?.(value);
    onClose?.();
    close?.();
  };
  return (
    <Modal isOpen={isOpen} close={close} closeIcon={false} closeOnEscape={false}>
      <div className={styles.confirm}>
        {title && (
          <Title variant="H2" textAlign="center" textWrap>
            {title}
          </Title>
        )}
        {typeof picture === 'string' && picture && (
          // through the picture item, so a server address is fetched with the session like every other picture
          <div className={styles.confirmPicture}>
            <Image url={picture} width="100%" maxHeight="50vh" objectFit="contain" visibleDropdown={false} />
          </div>
        )}
        {subtitle && (
          <Title variant="H4M" primary={false} textAlign="center" textWrap>
            {subtitle}
          </Title>
        )}
        <div className={styles.confirmButtons}>
          <Button height={44} onClick={() => answer(true)}>
            {okText || 'Готово'}
          </Button>
          <Button height={44} variant="secondary" onClick={() => answer(false)}>
            {closeText || 'Отмена'}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
