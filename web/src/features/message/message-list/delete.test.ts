import { describe, expect, it } from 'vitest';
import { idsByChat } from './index';

describe('a delete names the chat of each message', () => {
  it('groups the ids by their own chat, a message without one counting as the open chat', () => {
    const out = idsByChat([{ id: 1, chat_id: 14 }, { id: 2, chat_id: 5 }, { id: 3, chat_id: 14 }, { id: 4 }], 5);
    expect([...out.entries()]).toEqual([
      [14, [1, 3]],
      [5, [2, 4]],
    ]);
  });
});
