import { describe, expect, it, vi } from 'vitest';
import { drawnNext, FAR, gapOf, keepsBox, NEAR } from './windowing';

const VIEW = 700;

describe('which boxes of rows are drawn', () => {
  it.each<[string, { top: number; bottom: number }, number]>([
    ['inside the view', { top: 100, bottom: 300 }, 0],
    ['across its top edge', { top: -500, bottom: 20 }, 0],
    ['taller than the view', { top: -900, bottom: 1600 }, 0],
    ['above it', { top: -2000, bottom: -1200 }, 1200],
    ['below it', { top: 2100, bottom: 4000 }, 1400],
  ])('a box %s stands that far from it', (_name, box, gap) => {
    expect(gapOf(box, { top: 0, bottom: VIEW })).toBe(gap);
  });

  // distances in view heights; a drawn box keeps its rows out to the far distance, an empty one
  // takes them back only inside the near one, so one at the edge does not flip at each step
  it.each<[string, boolean, number, boolean, boolean]>([
    ['an empty box in view', false, 0, false, true],
    ['an empty box just inside the near distance', false, NEAR - 0.01, false, true],
    ['an empty box between the near and the far distance', false, (NEAR + FAR) / 2, false, false],
    ['a drawn box between the near and the far distance', true, (NEAR + FAR) / 2, false, true],
    ['a drawn box at the far distance', true, FAR, false, true],
    ['a drawn box past the far distance', true, FAR + 0.01, false, false],
    ['an empty box far away', false, 40, false, false],
    ['a kept box far away, drawn', true, 40, true, true],
    ['a kept box far away, empty', false, 40, true, true],
  ])('%s', (_name, drawn, views, kept, expected) => {
    expect(drawnNext(drawn, views * VIEW, VIEW, kept)).toBe(expected);
  });

  const plain = { id: 1 };
  const none = { foundId: null, menuMessageId: null, sentinel: false };
  it.each<[string, Parameters<typeof keepsBox>[0], Partial<Parameters<typeof keepsBox>[1]>, boolean]>([
    ['plain rows', [plain, { id: 2 }], {}, false],
    ['a page sentinel', [plain], { sentinel: true }, true],
    ['the found message', [plain, { id: 2 }], { foundId: 2 }, true],
    ['a found message elsewhere', [plain], { foundId: 9 }, false],
    ['the message whose menu is open', [plain, { id: 2 }], { menuMessageId: 2 }, true],
    ['the first unread message', [plain, { id: 2, isFirstUnread: true }], {}, true],
    ['a placeholder being sent', [plain, { id: -5, isMock: true, sending: true }], {}, true],
    ['a failed send', [{ id: -6, isMock: true, sendingError: true }], {}, true],
  ])('a box holding %s', (_name, items, marks, kept) => {
    expect(keepsBox(items, { ...none, ...marks })).toBe(kept);
  });
});

describe('a box drawn again in steps', () => {
  // observers stood in for: each keeps its options and its targets, and reports when told
  type Fake = { options: IntersectionObserverInit; targets: Set<Element>; report: (target: Element, intersecting: boolean) => void };
  const made: Fake[] = [];
  class FakeObserver {
    targets = new Set<Element>();
    constructor(
      private cb: IntersectionObserverCallback,
      public options: IntersectionObserverInit,
    ) {
      made.push(this);
    }
    observe(el: Element) {
      this.targets.add(el);
    }
    unobserve(el: Element) {
      this.targets.delete(el);
    }
    disconnect() {
      this.targets.clear();
    }
    report(target: Element, intersecting: boolean) {
      const r = target.getBoundingClientRect();
      this.cb([{ target, isIntersecting: intersecting, boundingClientRect: r } as IntersectionObserverEntry], this as unknown as IntersectionObserver);
    }
  }

  it('is finished at once when it comes into view before its steps are done, and only then', async () => {
    made.length = 0;
    vi.stubGlobal('IntersectionObserver', FakeObserver);
    vi.stubGlobal('requestIdleCallback', () => 1);
    try {
      const { boxWindow } = await import('./windowing');
      const win = boxWindow(() => false);
      const root = document.createElement('div');
      win.attach(root);
      const el = document.createElement('div');
      const set = vi.fn();
      const box = { el, drawn: true, kept: false, height: 0, gap: 500, below: true, fromBelow: true, set };
      win.add(box);
      win.more(box);
      const inView = made.find((o) => !o.options.rootMargin)!;
      expect(inView.targets.has(el)).toBe(true);
      inView.report(el, false);
      expect(set).not.toHaveBeenCalled();
      inView.report(el, true);
      expect(set).toHaveBeenCalledWith(true, true);
      expect(inView.targets.has(el)).toBe(false);
      // a box whose steps are done has nothing left to finish
      set.mockClear();
      win.more(box);
      win.remove(box);
      expect(inView.targets.has(el)).toBe(false);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
