import { beforeEach, describe, expect, it } from 'vitest';
import { chatStore } from '@/entities/chat/model/store';
import { messageStore } from '@/entities/message/model/store';
import { messageProxy } from '@/entities/message/lib/proxy';
import type { PickedFile } from '@/entities/message/model/types';
import { message } from './fixtures';

const picked = (id: number, name = `f${id}`): PickedFile => ({ id, name, size: 1, fileUrl: `blob:${id}`, file: new File(['x'], name) });

describe('chatStore', () => {
  it('keeps only visibleChatGpt in chats_storage, true by default, set by toggle', () => {
    expect(JSON.parse(localStorage.getItem('chats_storage')!)).toEqual({ visibleChatGpt: true });
    chatStore.getState().visibleChatGpt.toggle(false);
    chatStore.getState().chatSubscription.set(5);
    expect(JSON.parse(localStorage.getItem('chats_storage')!)).toEqual({ visibleChatGpt: false });
    expect(chatStore.getState().visibleChatGpt.value).toBe(false);
    chatStore.getState().visibleChatGpt.clear();
    expect(JSON.parse(localStorage.getItem('chats_storage')!)).toEqual({ visibleChatGpt: true });
  });
});

describe('messageStore', () => {
  beforeEach(() => {
    messageStore.getState().highlightedMessages.clear();
    messageStore.getState().filesToSend.clear();
  });

  it('selects and unselects a message by id', () => {
    const { pushOrDelete } = messageStore.getState().highlightedMessages;
    pushOrDelete(messageProxy({ message: message(1) })!);
    pushOrDelete(messageProxy({ message: message(2) })!);
    pushOrDelete(messageProxy({ message: message(1, { text: 'same id' }) })!);
    expect(messageStore.getState().highlightedMessages.value.map((m) => m.id)).toEqual([2]);
  });

  it('files to send: new files go in front of their kind, delete and replace by id', () => {
    const files = () => messageStore.getState().filesToSend;
    files().add({ type: 'image', files: [picked(1)] });
    files().add({ type: 'image', files: [picked(2), picked(3)] });
    files().add({ type: 'document', files: [picked(9)] });
    expect(files().value.image!.map((f) => f.id)).toEqual([2, 3, 1]);
    files().deleteById({ type: 'image', id: 3 });
    const edited = new File(['y'], 'edited.png');
    files().replaceById({ type: 'image', id: 1, file: edited, url: 'blob:edited' });
    expect(files().value.image!.map((f) => [f.id, f.fileUrl, f.file.name])).toEqual([
      [2, 'blob:2', 'f2'],
      [1, 'blob:edited', 'edited.png'],
    ]);
    expect(files().value.document!.map((f) => f.id)).toEqual([9]);
  });

  it('persists only the last chat-bot line', () => {
    messageStore.getState().lastMessageWithChatGpt.set({ role: 'assistant', content: 'Привет' });
    messageStore.getState().replyMessage.set(messageProxy({ message: message(1) }));
    expect(JSON.parse(localStorage.getItem('message_storage')!)).toEqual({
      lastMessageWithChatGpt: { role: 'assistant', content: 'Привет' },
    });
  });
});
