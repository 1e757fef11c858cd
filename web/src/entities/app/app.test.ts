import { QueryClient } from '@tanstack/react-query';

describe('app store', () => {
  beforeEach(() => {
    localStorage.clear();
    vi.resetModules();
  });

  it('writes its defaults at first start', async () => {
    const { appStore } = await import('./model/store');
    expect(JSON.parse(localStorage.getItem('app_storage')!)).toEqual({
      autostart: false,
      enableNotifications: true,
      enableCompanyNotifications: true,
    });
    expect(appStore.getState().photoAndVideoFromSwiper.value).toBeNull();
  });

  it('a media-viewer request survives a reload until cleared', async () => {
    const request = { type: 'img' as const, startIndex: 1, items: [{ id: 1, url: '/a.png' }, { id: 2, url: '/b.png' }] };
    (await import('./model/store')).appStore.getState().photoAndVideoFromSwiper.set(request);
    vi.resetModules();
    const { appStore } = await import('./model/store');
    expect(appStore.getState().photoAndVideoFromSwiper.value).toEqual(request);
    appStore.getState().photoAndVideoFromSwiper.clear();
    expect(JSON.parse(localStorage.getItem('app_storage')!)).not.toHaveProperty('photoAndVideoFromSwiper');
  });
});

describe('socket dispatch', () => {
  const order: string[] = [];
  const gateway = (name: string) => (frame: { event: string }) => {
    order.push(`${name}:${frame.event}`);
    if (name === 'chat' && frame.event === 'Bad') throw new Error('chat failed');
  };

  beforeEach(() => {
    order.length = 0;
    vi.resetModules();
    vi.doMock('@/entities/message/model/gateway', () => ({ messageGateway: gateway('message') }));
    vi.doMock('@/entities/chat/model/gateway', () => ({ chatGateway: gateway('chat') }));
    vi.doMock('@/entities/user/model/gateway', () => ({ userGateway: gateway('user') }));
    vi.doMock('@/entities/call/model/gateway', () => ({ callGateway: gateway('call') }));
  });
  afterEach(() => vi.doUnmock('@/entities/chat/model/gateway'));

  it('hands each frame to the message, chat, user and call handlers in turn; a throw stops only that frame', async () => {
    const { createSocketDispatcher } = await import('./lib/socket-dispatch');
    const dispatch = createSocketDispatcher(new QueryClient(), vi.fn());
    dispatch({ event: 'ChatUpdated' });
    expect(() => dispatch({ event: 'Bad' })).toThrow('chat failed');
    dispatch({ event: 'UserUpdated' });
    expect(order).toEqual([
      'message:ChatUpdated', 'chat:ChatUpdated', 'user:ChatUpdated', 'call:ChatUpdated',
      'message:Bad', 'chat:Bad',
      'message:UserUpdated', 'chat:UserUpdated', 'user:UserUpdated', 'call:UserUpdated',
    ]);
  });
});
