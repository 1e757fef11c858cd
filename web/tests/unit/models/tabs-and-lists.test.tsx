import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReactNode } from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { axiosClient } from '@/shared/lib/axios-client';
import { viewerStore } from '@/entities/viewer';
import { useChatsTabsAndLists } from '@/entities/chat/lib/hooks';
import { chat, newClient, signIn } from './fixtures';

let gets: string[];
let location: string;
let northName: string;

function Where() {
  location = useLocation().pathname;
  return null;
}

function pageOf(path: string, page: number) {
  const lists: Record<string, number[][]> = {
    '/api/v3/chats/all': [[1, 2], [2, 3]],
    '/api/v2/chats/personal': [[1]],
    '/api/v2/chats/for-company/7': [[10]],
  };
  const pages = lists[path];
  const at = Math.max(page, 1);
  return { status: 200, data: { data: pages[at - 1].map((id) => chat(id)), meta: { current_page: at, last_page: pages.length } } };
}

beforeEach(() => {
  northName = 'Север';
  signIn();
  viewerStore.setStateOutsideComponent({ tokens: { access_token: 'a', refresh_token: 'r' } });
  gets = [];
  vi.spyOn(axiosClient, 'get').mockImplementation((async (path: string, options?: { params?: { page?: number } }) => {
    gets.push(options?.params?.page !== undefined ? `${path}?page=${options.params.page}` : path);
    if (path === '/api/v2/profile')
      return { status: 200, data: { data: { user: { id: 1 }, session: { id: 's' }, companies: [{ id: 7, name: northName }, { id: 8, name: null }] } } };
    if (path.startsWith('/api/v2/search/chats')) return { status: 200, data: { data: [chat(40)] } };
    return pageOf(path, options?.params?.page ?? 0);
  }) as any);
});
afterEach(() => vi.restoreAllMocks());

function render(path: string, redirect = true) {
  const qc = newClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={qc}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/chats/company/:company_id" element={<><Where />{children}</>} />
          <Route path="*" element={<><Where />{children}</>} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>
  );
  return renderHook(() => useChatsTabsAndLists({ redirect }), { wrapper });
}

describe('useChatsTabsAndLists', () => {
  it('builds the tabs from the companies and shows the all list, each chat once', async () => {
    const { result } = render('/chats/all');
    await waitFor(() => expect(result.current.tabs).toHaveLength(4));
    expect(result.current.tabs.map((t) => [t.id, t.title, t.payload])).toEqual([
      [0, 'Все', { type: 'all' }],
      [1, 'Личные', { type: 'personal' }],
      [2, 'Север', { type: 'company', companyId: 7 }],
      [3, '', { type: 'company', companyId: 8 }],
    ]);
    await waitFor(() => expect(result.current.activeList.map((c) => c.id)).toEqual([1, 2]));
    expect(gets).toContain('/api/v3/chats/all?page=0');
    expect(gets).toContain('/api/v2/chats/personal?page=0');
    act(() => result.current.getNextPage());
    await waitFor(() => expect(result.current.activeList.map((c) => c.id)).toEqual([1, 2, 3]));
    expect(gets).toContain('/api/v3/chats/all?page=2');
  });

  it("a company route that is not the viewer's activates the first company tab", async () => {
    const { result } = render('/chats/company/99');
    await waitFor(() => expect(result.current.activeTab?.id).toBe(2));
    await waitFor(() => expect(result.current.activeList.map((c) => c.id)).toEqual([10]));
    expect(gets.filter((g) => g.includes('for-company'))).toEqual(['/api/v2/chats/for-company/7?page=0']);
  });

  it.each([['Все'], ['Личные']])('a company called "%s" shows its own list, not the list of that name', async (name) => {
    northName = name;
    const { result } = render('/chats/company/7');
    await waitFor(() => expect(result.current.activeTab?.payload).toEqual({ type: 'company', companyId: 7 }));
    await waitFor(() => expect(result.current.activeList.map((c) => c.id)).toEqual([10]));
  });

  it('choosing a tab stores it and goes to its route', async () => {
    const { result } = render('/chats/all');
    await waitFor(() => expect(result.current.tabs).toHaveLength(4));
    act(() => result.current.tabs[2].callback!());
    await waitFor(() => expect(location).toBe('/chats/company/7'));
    expect(localStorage.getItem('active_chats_tab')).toBe('company/7');
    await waitFor(() => expect(result.current.activeTab?.id).toBe(2));
  });

  it('without redirect keeps "Все" and the route alone; search sends the text as one path segment', async () => {
    const { result } = render('/chats/personal', false);
    await waitFor(() => expect(result.current.activeTab?.id).toBe(0));
    act(() => result.current.searchInput.setValue('a/b?c'));
    await waitFor(() => expect(result.current.foundChats.map((c) => c.id)).toEqual([40]));
    expect(gets).toContain('/api/v2/search/chats/a%2Fb%3Fc');
    expect(location).toBe('/chats/personal');
  });
});
