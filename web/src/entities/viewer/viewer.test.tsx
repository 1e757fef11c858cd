import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { axiosClient } from '@/shared/lib/axios-client';
import { appService } from '@/entities/app';
import { viewerApi, viewerProxy, viewerStore, type Viewer } from '.';

const base = appService.getUrls().backBaseURL;

describe('viewerProxy', () => {
  const record: Viewer = { id: 7, first_name: 'Анна', last_name: 'Иванова', avatar: '/storage/a.png', birth: '1990-03-05 00:00:00' };

  it.each([
    ['full record', record, { full_name: 'Анна Иванова', full_avatar_url: `${base}/storage/a.png`, formatted_birth: '5 марта 1990 г.' }],
    ['no names, no avatar, no birth', { id: 1 }, { full_name: ' ', full_avatar_url: undefined, formatted_birth: undefined }],
    ['avatar without a slash', { id: 1, avatar: 'storage/b.png' }, { full_avatar_url: `${base}/storage/b.png` }],
  ])('%s', (_, viewer, expected) => {
    const proxy = viewerProxy(viewer as Viewer) as unknown as Record<string, unknown>;
    expect(Object.fromEntries(Object.keys(expected).map((k) => [k, proxy[k]]))).toEqual(expected);
  });

  it('computes on every read, passes other fields through and serialises to the record', () => {
    const plain: Viewer = { ...record };
    const proxy = viewerProxy(plain)!;
    expect(proxy.id).toBe(7);
    plain.first_name = 'Мария';
    expect(proxy.full_name).toBe('Мария Иванова');
    expect(JSON.parse(JSON.stringify(proxy))).toEqual(plain);
    expect(viewerProxy(null)).toBeNull();
  });

  it('is stored under viewer_storage as its plain record', () => {
    viewerStore.getState().viewer.set(viewerProxy(record));
    expect(JSON.parse(localStorage.getItem('viewer_storage')!).viewer).toEqual(record);
    viewerStore.getState().viewer.clear();
  });
});

describe('viewerApi', () => {
  let client: QueryClient;
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const answer = { user: { id: 1 }, session: { id: 's1', is_current: true }, companies: [] };

  beforeEach(() => {
    client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    viewerStore.getState().tokens.clear();
  });
  afterEach(() => vi.restoreAllMocks());

  it('loads the profile only while a token is held and selects the answer', async () => {
    const get = vi.spyOn(axiosClient, 'get').mockResolvedValue({ status: 200, data: { data: answer } });
    const { result } = renderHook(() => viewerApi.handleGetViewer(), { wrapper });
    expect(get).not.toHaveBeenCalled();
    act(() => viewerStore.getState().tokens.set({ access_token: 'a', refresh_token: 'r' }));
    await waitFor(() => expect(result.current.data).toEqual(answer));
    expect(get).toHaveBeenCalledWith('/api/v2/profile');
    expect(client.getQueryData(['get-viewer'])).toEqual({ status: 200, data: { data: answer } });
  });

  it('selects the session list', async () => {
    vi.spyOn(axiosClient, 'get').mockResolvedValue({ status: 200, data: { data: [answer.session] } });
    const { result } = renderHook(() => viewerApi.handleGetAllSessions(), { wrapper });
    await waitFor(() => expect(result.current.data).toEqual([answer.session]));
  });

  it.each([
    ['handleEditProfile', 'patch', { first_name: 'A' }, ['/api/v2/user', { first_name: 'A' }], ['get-viewer']],
    ['handleAddAvatar', 'post', new File(['x'], 'a.png'), ['/api/v2/user/avatar', expect.any(FormData)], ['get-viewer']],
    ['handClearBirthday', 'post', undefined, ['/api/v2/user/birth'], ['get-viewer']],
    ['handleDeleteSessions', 'delete', ['s1', 's2'], ['/api/v2/sessions/by-ids', { session_ids: ['s1', 's2'] }], ['get-sessions']],
    ['handleLogout', 'post', undefined, ['/api/v2/logout'], null],
    ['handleDeleteAccount', 'delete', undefined, ['/api/v2/user'], null],
  ] as const)('%s sends %s and invalidates %j', async (name, method, variables, args, key) => {
    const call = vi.spyOn(axiosClient, method).mockResolvedValue({ status: 200, data: {} });
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    const { result } = renderHook(() => (viewerApi as any)[name](), { wrapper });
    await act(() => result.current.mutateAsync(variables));
    expect(call).toHaveBeenCalledWith(...args);
    if (key) expect(invalidate).toHaveBeenCalledWith({ queryKey: key });
    else expect(invalidate).not.toHaveBeenCalled();
    if (name === 'handleAddAvatar') expect((call.mock.calls[0][1] as FormData).get('images')).toBe(variables);
  });
});
