import { QueryClient } from '@tanstack/react-query';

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
    const { createSocketDispatcher } = await import('./dispatch');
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
