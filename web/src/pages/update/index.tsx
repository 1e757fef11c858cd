import { useNavigate } from 'react-router';
import { updateAction } from '@/shared/lib/host';

export function UpdateAppPage() {
  const navigate = useNavigate();
  return (
    <div style={{ width: '100%', height: '100vh', background: '#6C5896', display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
      <div style={{ width: 338, padding: 18, borderRadius: 20, background: 'var(--bg-secondary)', display: 'flex', flexDirection: 'column', gap: 20 }}>
        <h3 style={{ margin: 0, textAlign: 'center' }}>Доступно обновление</h3>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 8, textAlign: 'center' }}>
          <span>Чтобы воспользоваться всеми возможностями приложения, обновите его до последней версии</span>
          <span>Если вы используете портативную версию, то перезапустите приложение</span>
        </div>
        <div style={{ display: 'flex', gap: 12 }}>
          <button style={{ flex: 1, height: 40 }} onClick={() => navigate(-1)}>
            Пропустить
          </button>
          <button style={{ flex: 1, height: 40 }} onClick={() => void updateAction()}>
            Обновить
          </button>
        </div>
      </div>
    </div>
  );
}
