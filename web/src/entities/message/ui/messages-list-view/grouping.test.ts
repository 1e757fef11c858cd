import { describe, expect, it } from 'vitest';
import { runGrouping, type Run } from './grouping';

type M = { id: number };
/** Messages newest first, ids from `from` down to `to`; each call makes new objects, as new proxies are. */
const range = (from: number, to: number): M[] => Array.from({ length: from - to + 1 }, (_, i) => ({ id: from - i }));
/** The list's own change at a seam: the neighbour of a new or removed message gets a new proxy. */
const renew = (list: M[], ...at: number[]) => list.map((m, i) => (at.includes(i) ? { id: m.id } : m));

type Step = (list: M[]) => M[];
const olderPage: Step = (list) => renew(list, list.length - 1).concat(range(list[list.length - 1].id - 1, list[list.length - 1].id - 30));
const newerPage: Step = (list) => range(list[0].id + 30, list[0].id + 1).concat(renew(list, 0));
const sent: Step = (list) => [{ id: list[0].id + 1 }, ...renew(list, 0)];
const deleted = (at: number): Step => (list) => renew(list.slice(0, at).concat(list.slice(at + 1)), at - 1, at);
const jumped: Step = () => range(900, 871);
const back: Step = () => range(130, 71);
const refetched: Step = (list) => list.map((m) => ({ id: m.id }));

describe('grouping the list into boxes of 30', () => {
  // from the newest page (130..101): each step, the boxes made anew (the rest are the very runs of before);
  // a box whose message got a new proxy at a seam is made anew too
  it.each<[string, Step[], number[]]>([
    ['older pages', [olderPage, olderPage, olderPage], [2, 2, 2]],
    ['newer pages and a sent message beside a full box', [newerPage, sent, sent], [2, 2, 1]],
    ['an older page after a box that is not full', [deleted(5), olderPage, olderPage], [1, 2, 2]],
    ['a message deleted at the end of a box and inside one', [olderPage, deleted(29), deleted(3)], [2, 2, 1]],
    ['a jump to another stretch and back', [olderPage, jumped, back, olderPage], [2, 1, 2, 2]],
    ['the same messages refetched, and an unchanged list', [olderPage, refetched, (l) => l.slice()], [2, 2, 0]],
  ])('%s: no message changes its box, the boxes keep the list in order', (_name, steps, made) => {
    const group = runGrouping<M>(30);
    let list = range(130, 101);
    let runs = group(list);
    const boxOf = new Map<number, string>();
    const check = (current: Run<M>[]) => {
      expect(current.flatMap((r) => r.items)).toEqual(list);
      current.flatMap((r) => r.items).forEach((m, i) => expect(m).toBe(list[i]));
      expect(new Set(current.map((r) => r.key)).size).toBe(current.length);
      for (const r of current) {
        expect(r.items.length).toBeLessThanOrEqual(30);
        for (const m of r.items) {
          expect(boxOf.get(m.id) ?? r.key).toBe(r.key);
          boxOf.set(m.id, r.key);
        }
      }
    };
    check(runs);
    const counts = steps.map((step) => {
      const before = new Set(runs);
      list = step(list);
      runs = group(list);
      check(runs);
      return runs.filter((r) => !before.has(r)).length;
    });
    expect(counts).toEqual(made);
  });

  it('a message between two of a full box opens a box of its own and splits that one in two', () => {
    const group = runGrouping<M>(3);
    const first = group(range(6, 1).map((m) => ({ id: m.id * 10 })));
    expect(first.map((r) => r.items.map((m) => m.id))).toEqual([[60, 50, 40], [30, 20, 10]]);
    const list = [{ id: 60 }, { id: 50 }, { id: 45 }, { id: 40 }, ...first[1].items];
    const runs = group(list);
    expect(runs.map((r) => r.items.map((m) => m.id))).toEqual([[60, 50], [45], [40], [30, 20, 10]]);
    expect(runs[0].key).toBe(first[0].key);
    expect(runs[3]).toBe(first[1]);
    expect(new Set(runs.map((r) => r.key)).size).toBe(4);
    // the message gone again, the two parts are one box again under its first key
    const healed = group([list[0], list[1], list[3], ...first[1].items]);
    expect(healed.map((r) => [r.key, r.items.map((m) => m.id)])).toEqual([
      [first[0].key, [60, 50, 40]],
      [first[1].key, [30, 20, 10]],
    ]);
  });
});
