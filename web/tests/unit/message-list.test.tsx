import { describe, expect, it, vi } from 'vitest';
import { render } from '@testing-library/react';
import { barOf, dragShare, innerScrolls, wheelStep } from '@/entities/message/lib/use-messages-scroll';
import { messageService } from '@/entities/message/lib/service';
import { MessagesListView, type MessagesListViewProps } from '@/entities/message/ui/messages-list-view';
import { chatProxy } from '@/entities/chat/lib/proxy';
import type { Message } from '@/entities/message/model/types';
import { chat, message, paged, signIn, user } from './models/fixtures';

// Each bubble shows its time once per render: counting the times asked for counts the bubbles drawn.
const drawn = vi.hoisted(() => [] as string[]);
vi.mock('@/shared/lib/helpers', async (original) => ({
  ...(await original<typeof import('@/shared/lib/helpers')>()),
  dateConverter: (at: string) => {
    drawn.push(at);
    return '10:00';
  },
}));

describe('wheel steps and the bar', () => {
  it.each([
    [120, 60],
    [-120, 60],
    [100, 60],
    [-100, 60],
    [3, 12],
    [-3, 12],
    [25, 100],
  ])('a wheel delta of %i moves %i px', (delta, step) => expect(wheelStep(delta)).toBe(step));

  it.each([
    // view, content, scrolled up -> thumb height, track, position in percent from the bottom
    [500, 2000, 750, { thumbHeight: 125, trackHeight: 375, position: 50 }],
    [500, 2000, 0, { thumbHeight: 125, trackHeight: 375, position: 0 }],
    [300, 1000, 699, { thumbHeight: 90, trackHeight: 210, position: 99 }],
  ])('a view of %i px over %i px scrolled up %i px', (view, content, up, bar) => expect(barOf(view, content, up)).toEqual(bar));

  it.each([
    // list height, pointer's y in the window -> share from the bottom
    [600, 600, 11.34],
    [600, 300, 61.34],
    [600, 50, 100],
    [600, 668, 0],
  ])('dragging in a list of %i px with the pointer at y %i stands at %s from the bottom', (height, y, share) => expect(dragShare(height, y)).toBe(share));
});

describe('the wheel over something in the list that scrolls by itself', () => {
  /** the list, an element in it showing 200 px of 400 scrolled `top` px down, and a row inside that one */
  const fixture = (overflowY: string, top: number) => {
    const list = document.createElement('div');
    const inner = document.createElement('div');
    const row = document.createElement('span');
    inner.style.overflowY = overflowY;
    const sizes = { scrollHeight: 400, clientHeight: 200, scrollTop: top };
    for (const [key, value] of Object.entries(sizes)) Object.defineProperty(inner, key, { value });
    inner.append(row);
    list.append(inner);
    return { list, row };
  };
  it.each([
    // its overflow, how far it is scrolled, the wheel's delta -> whether it is left to move itself
    ['auto', 100, -120, true],
    ['auto', 100, 120, true],
    ['scroll', 0, 120, true],
    ['auto', 0, -120, false],
    ['auto', 200, 120, false],
    ['hidden', 100, 120, false],
    ['visible', 100, 120, false],
  ])('overflow %s scrolled %i px, a delta of %i: left to it %s', (overflowY, top, delta, inner) => {
    const { list, row } = fixture(overflowY, top);
    expect(innerScrolls(row, list, delta)).toBe(inner);
  });

  it('the list itself, or a target outside any element, is none', () => {
    const { list } = fixture('auto', 100);
    expect(innerScrolls(list, list, 120)).toBe(false);
    expect(innerScrolls(null, list, 120)).toBe(false);
  });
});

describe('the list draws only the bubbles whose messages changed', () => {
  const at = (id: number) => new Date(Date.UTC(2026, 0, 10, 10, id)).toISOString();
  const msg = (id: number, extra: Partial<Message> = {}) => message(id, { created_at: at(id), ...extra });
  const noop = () => undefined;
  const props = (messages: MessagesListViewProps['messages']): MessagesListViewProps => ({
    chat: chatProxy(chat(1))!,
    messages,
    getNextPage: noop,
    getPrevPage: noop,
    readMessage: noop,
    subscribeToChat: noop,
    chatSubscription: null,
    openChatProfileModal: noop,
    highlightedMessages: [],
    voiceRecordingInProgress: null,
    foundMessage: null,
    deleteFoundMessage: noop,
    loading: false,
    clickMessageReply: noop,
    dropContainerRef: null,
    goDownList: null,
    isFileDrag: null,
    initialOpenChat: false,
    isFetching: false,
    menuMessageId: null,
    clearDownloadFile: noop,
    endInitialOpen: noop,
    atNewest: true,
    showNewest: noop,
    clickRow: noop,
  });

  it('a read mark, an older page and a new message each draw only their own bubbles', () => {
    signIn();
    const newest = [msg(40), msg(39), msg(38)];
    let entry = paged([newest]);
    const view = render(<MessagesListView {...props(messageService.getUpdatedList(entry))} />);
    expect(drawn.splice(0)).toHaveLength(3);

    const rerender = () => view.rerender(<MessagesListView {...props(messageService.getUpdatedList(entry))} />);
    // someone reads message 39
    entry = paged([[newest[0], { ...newest[1], users_have_read: [7] }, newest[2]]]);
    rerender();
    expect(drawn.splice(0)).toEqual([at(39)]);

    // an older page arrives, by another author, so message 38 still begins its block
    entry = { pages: [...entry.pages, paged([[msg(37, { author: user(3) }), msg(36)]], 2).pages[0]], pageParams: [1, 2] };
    rerender();
    expect(drawn.splice(0).sort()).toEqual([at(36), at(37)]);

    // a new message in front, by another author, so message 40 still ends its block
    const front = [msg(41, { author: user(3) }), ...entry.pages[0].data.data];
    entry = { ...entry, pages: [{ ...entry.pages[0], data: { ...entry.pages[0].data, data: front } }, entry.pages[1]] };
    rerender();
    expect(drawn.splice(0)).toEqual([at(41)]);
  });

  it('rows are kept in boxes of 30: a new message beside a full box opens a new one and nothing else is drawn again', () => {
    signIn();
    const page = Array.from({ length: 30 }, (_, i) => msg(100 - i, { author: user(i % 2 ? 2 : 3) }));
    let entry = paged([page]);
    const view = render(<MessagesListView {...props(messageService.getUpdatedList(entry))} />);
    drawn.splice(0);
    expect(view.container.querySelectorAll('[data-message-id]')).toHaveLength(30);
    entry = paged([[msg(101, { author: user(4) }), ...page]]);
    view.rerender(<MessagesListView {...props(messageService.getUpdatedList(entry))} />);
    expect(drawn.splice(0)).toEqual([at(101)]);
    const boxes = [...view.container.querySelectorAll('[data-testid="messages-list"] > div')].filter((d) => d.querySelector('[data-message-id]'));
    // boxes stand in reading order: the full box of older messages, then the new one
    expect(boxes.map((b) => b.querySelectorAll('[data-message-id]').length)).toEqual([30, 1]);
  });
});
