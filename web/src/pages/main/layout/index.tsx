import { NavLink, Outlet } from 'react-router';
import { viewerApi } from '@/app/lib/core';

/** Navigation bar and outlet; the full layout comes with the sign-in work. */
export function MainLayout() {
  const { data: profile } = viewerApi.handleGetViewer();
  return (
    <div style={{ display: 'flex', minHeight: '100vh' }}>
      <nav style={{ display: 'flex', flexDirection: 'column', gap: 8, padding: 12, borderRight: '1px solid var(--bg-secondary)' }}>
        <NavLink to="/chats/all">Чаты</NavLink>
        <NavLink to="/contacts/personal">Контакты</NavLink>
        <NavLink to="/profile">Профиль</NavLink>
        {profile?.user?.nickname && <span data-testid="profile-nickname">{profile.user.nickname}</span>}
      </nav>
      <main style={{ flex: 1, display: 'flex', flexDirection: 'column' }}>
        <Outlet />
      </main>
    </div>
  );
}
