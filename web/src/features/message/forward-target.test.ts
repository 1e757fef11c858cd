import { forwardTargetPath } from '.';

describe('the chat a forward goes to opens', () => {
  const company = { id: 7, is_personal: false, company_id: 3 };
  const personal = { id: 8, is_personal: true, company_id: null };
  // [where the forward began, the chat picked, where it opens]
  const cases: [string, typeof company | typeof personal, string][] = [
    ['/chats/all/chat/1', company, '/chats/all/chat/7'],
    ['/chats/all/chat/1', personal, '/chats/all/chat/8'],
    ['/chats/company/5/chat/1', company, '/chats/company/3/chat/7'],
    ['/chats/company/5/chat/1', personal, '/chats/personal/chat/8'],
    ['/chats/personal/chat/1', company, '/chats/company/3/chat/7'],
    ['/chats/personal/chat/1', personal, '/chats/personal/chat/8'],
  ];
  it.each(cases)('from %s, chat %j under %s', (from, chat, to) => {
    expect(forwardTargetPath(from, chat as never)).toBe(to);
  });
});
