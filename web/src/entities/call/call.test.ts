import { viewerStore } from '@/entities/viewer';
import { callStore } from './model/store';
import { openCreateMeet, type CallableChat } from './lib/use-call';

beforeEach(() => {
  viewerStore.setStateOutsideComponent({ viewer: { id: 1 } as any });
  callStore.getState().createCall.clear();
});

describe('asking for a call', () => {
  it.each<[string, CallableChat, { users_ids: number[]; isGroup: boolean }]>([
    ['a private chat rings its second user', { id: 4, name: 'Иван', avatar: '/a.png', secondUser: { id: 2 } }, { users_ids: [2], isGroup: false }],
    ['a group rings nobody yet: the picker chooses', { id: 5, name: 'Поход', is_group: true, secondUser: null }, { users_ids: [], isGroup: true }],
  ])('%s', (_, chat, expected) => {
    openCreateMeet(chat);
    const call = callStore.getState().createCall.value!;
    expect(call).toMatchObject({ chatId: chat.id, name: chat.name, initiatorId: 1, ...expected });
    expect(call.roomId).toMatch(/^\S{30}$/);
  });

  it('does nothing without a chat, and every request gets a room of its own', () => {
    openCreateMeet(null);
    expect(callStore.getState().createCall.value).toBeNull();
    openCreateMeet({ id: 1 });
    const first = callStore.getState().createCall.value!.roomId;
    openCreateMeet({ id: 1 });
    expect(callStore.getState().createCall.value!.roomId).not.toBe(first);
  });
});
