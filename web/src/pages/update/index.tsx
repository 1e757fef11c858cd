import { useNavigate } from 'react-router';
import { Box, Button, Title } from '@/shared/ui';
import { updateAction } from '@/shared/lib/host';
import tolvekLogo from './assets/tolvekLogo.png?no-inline';
import styles from './update.module.css';

/** Offers the newer version that the host announced. */
export function UpdateAppPage() {
  const navigate = useNavigate();
  return (
    <Box.Animated className={styles.page} transition={{ duration: 0.1 }} data-testid="update-page">
      <img className={styles.logo} src={tolvekLogo} alt="Tolvek" />
      <div className={styles.card}>
        <Title variant="H3S" textAlign="center">
          Доступно обновление
        </Title>
        <div className={styles.texts}>
          <Title variant="H4R" primary={false} textAlign="center" textWrap>
            Чтобы воспользоваться всеми возможностями приложения, обновите его до последней версии
          </Title>
          <Title variant="H4R" primary={false} textAlign="center" textWrap>
            Если вы используете портативную версию, то перезапустите приложение
          </Title>
        </div>
        <div className={styles.buttons}>
          <Button variant="secondary" height={40} onClick={() => navigate(-1)}>
            Пропустить
          </Button>
          <Button height={40} onClick={() => void updateAction()}>
            Обновить
          </Button>
        </div>
      </div>
    </Box.Animated>
  );
}
