import { showsChatPanes } from './routes';

// A start at one of these addresses shows the open chat's code at once; the list alone waits for idle time.
describe('what a start address shows beside the chat list', () => {
  it.each([
    ['/chats/all', '', false],
    ['/chats/personal', '', false],
    ['/chats/company/3', '', false],
    ['/chats', '', false],
    ['/chats/all/chat/12', '', true],
    ['/chats/company/3/chat/12', '', true],
    ['/chats/all/chat_gpt', '', true],
    ['/chats/all', '?dialog=create-chat', true],
    ['/chats/all', '?tab=1', false],
    ['/contacts/personal', '?dialog=create-chat', false],
    ['/profile/app_settings', '', false],
    ['/call/room/abc', '', false],
  ])('%s%s → %s', (path, search, shown) => {
    expect(showsChatPanes(path, search)).toBe(shown);
  });
});
