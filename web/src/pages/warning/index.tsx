import { Outlet } from 'react-router';

export default function WarningPage() {
  return (
    <div
      style={{
        width: '100%',
        height: '100vh',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'var(--bg-primary)',
      }}
    >
      <Outlet />
    </div>
  );
}

export function SizeWarningPage() {
  return (
    <div data-testid="size-warning" style={{ textAlign: 'center', color: 'var(--text-primary)' }}>
      <div>минимальная ширина: 450px</div>
      <div>минимальная высота: 470px</div>
    </div>
  );
}

export function ServerWarningPage() {
  return <div style={{ textAlign: 'center', color: 'var(--text-primary)' }}>Проблемы с сервером</div>;
}
