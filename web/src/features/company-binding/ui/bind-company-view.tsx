import { Button, Icons, Title } from '@/shared/ui';
import styles from './binding.module.css';

export type BindCompanyViewProps = { onClick: () => void };

/** The prompt shown on the profile while the viewer belongs to no company. */
export function BindCompanyView({ onClick }: BindCompanyViewProps) {
  return (
    <div className={styles.prompt} data-testid="bind-company">
      <div className={styles.promptHead}>
        <span className={styles.promptIcon}>
          <Icons variant="portfolio" />
        </span>
        <div className={styles.promptTexts}>
          <Title variant="H4S" textWrap>
            Вы можете добавить свою корпоративную почту
          </Title>
          <Title variant="H4M" primary={false} textWrap>
            чтобы авторизоваться как сотрудник компании
          </Title>
        </div>
      </div>
      <Button onClick={onClick}>Добавить</Button>
    </div>
  );
}
