import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { Navbar, isActive, messagesPath } from '.';

const signOut = vi.hoisted(() => vi.fn(async () => true));
vi.mock('@/entities/auth', () => ({ useSignOut: () => ({ signOut, deleteAccount: vi.fn(), pending: false }) }));

function Where() {
  return <div data-testid="where">{useLocation().pathname}</div>;
}

function renderBar(unread: number, path = '/contacts/personal') {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  qc.setQueryData(['get-total-pending-messages'], { status: 200, data: { data: { total_pending_messages_count: unread } } });
  render(
    <QueryClientProvider client={qc}>
      <MemoryRouter initialEntries={[path]}>
        <Navbar />
        <Routes>
          <Route path="*" element={<Where />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  if (!document.getElementById('modal-root')) document.body.insertAdjacentHTML('beforeend', '<div id="modal-root"></div>');
});

afterEach(() => {
  delete (window as any).__HOST__;
  localStorage.clear();
});

describe('navigation bar', () => {
  it.each([
    [null, '/chats/'],
    ['personal', '/chats/personal'],
    ['company/3', '/chats/company/3'],
  ])('"Сообщения" with the stored tab %s leads to %s', (tab, path) => {
    expect(messagesPath(tab)).toBe(path);
  });

  it.each([
    ['/contacts', '/contacts/personal', true],
    ['/chats/all', '/chats/company/2/15', true],
    ['/profile', '/chats/all', false],
    ['/chats/', '/', false],
  ])('%s is active on %s: %s', (to, path, active) => expect(isActive(to, path)).toBe(active));

  it.each([
    [0, null],
    [7, '7'],
    [1000, '999+'],
  ])('shows the unread count %i as %s', async (count, text) => {
    renderBar(count);
    const item = screen.getByRole('button', { name: /Сообщения/ });
    if (text === null) expect(within(item).queryByTestId('counter')).toBeNull();
    else expect(await within(item).findByText(text)).toBeInTheDocument();
  });

  it('has four items in a browser, three inside the host', () => {
    renderBar(0);
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Контакты', 'Сообщения', 'Профиль', 'Выйти']);
  });

  it('hides "Выйти" inside the host', () => {
    (window as any).__HOST__ = {};
    renderBar(0);
    expect(screen.queryByRole('button', { name: /Выйти/ })).toBeNull();
    expect(screen.getAllByRole('button')).toHaveLength(3);
  });

  it('goes to the stored chat tab and marks the active item', async () => {
    localStorage.setItem('active_chats_tab', 'personal');
    renderBar(0);
    await userEvent.click(screen.getByRole('button', { name: /Сообщения/ }));
    expect(await screen.findByText('/chats/personal')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Сообщения/ })).toHaveAttribute('aria-current', 'page');
  });

  it('signs out only after the confirmation', async () => {
    renderBar(0);
    const nav = screen.getByRole('navigation');
    const modalRoot = document.getElementById('modal-root')!;
    await userEvent.click(within(nav).getByRole('button', { name: /Выйти/ }));
    expect(await within(modalRoot).findByText('Выйти из аккаунта')).toBeInTheDocument();
    await userEvent.click(within(modalRoot).getByRole('button', { name: 'Отмена' }));
    expect(signOut).not.toHaveBeenCalled();
    await userEvent.click(within(nav).getByRole('button', { name: /Выйти/ }));
    const ok = await within(modalRoot).findAllByRole('button', { name: 'Выйти' });
    await userEvent.click(ok[ok.length - 1]);
    expect(signOut).toHaveBeenCalledTimes(1);
  });
});
