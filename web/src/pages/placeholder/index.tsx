import type { ReactNode } from 'react';
import { Outlet } from 'react-router';

/** A plain page for a screen that is still to come; renders its child routes below. */
export function Placeholder({ title, children, outlet = true }: { title: string; children?: ReactNode; outlet?: boolean }) {
  return (
    <section data-page={title} style={{ padding: 16, color: 'var(--text-primary)' }}>
      <h1 style={{ fontSize: 18, margin: '0 0 8px' }}>{title}</h1>
      {children}
      {outlet && <Outlet />}
    </section>
  );
}
