import { flushSync } from 'react-dom';

/** In view heights: an empty box nearer to the view than this is drawn again, ahead of the scroll. */
export const NEAR = 2;
/** In view heights: a drawn box farther from the view than this is emptied; the gap between is the hysteresis. */
export const FAR = 3;

type Edges = { top: number; bottom: number };

/** How far a box stands from the view, 0 when they overlap. */
export function gapOf(box: Edges, view: Edges): number {
  return Math.max(0, box.top - view.bottom, view.top - box.bottom);
}

/** Whether a box is drawn next, from whether it is drawn now and how far it stands from a view of this height. */
export function drawnNext(drawn: boolean, gap: number, viewHeight: number, kept: boolean): boolean {
  return kept || gap <= (drawn ? FAR : NEAR) * viewHeight;
}

type Keepable = { id: number; isFirstUnread?: boolean; isMock?: boolean; sending?: boolean; sendingError?: boolean };

/**
 * A box that must stay drawn wherever it stands: the list finds its markers and sentinels in the page,
 * a menu is open on one of its messages, or a send of one of them is still running or failed.
 */
export function keepsBox(items: readonly Keepable[], marks: { foundId: number | null; menuMessageId: number | null; sentinel: boolean }): boolean {
  if (marks.sentinel) return true;
  return items.some((m) => m.id === marks.foundId || m.id === marks.menuMessageId || m.isFirstUnread || m.isMock || m.sending || m.sendingError);
}

/** Whether the user's selection of text reaches into `el`: emptying it would take the words out of the selection. */
export function holdsSelection(el: Element): boolean {
  const sel = typeof document !== 'undefined' ? document.getSelection() : null;
  if (!sel || sel.isCollapsed || !sel.rangeCount) return false;
  for (let i = 0; i < sel.rangeCount; i++) if (sel.getRangeAt(i).intersectsNode(el)) return true;
  return false;
}

/**
 * Runs `change` (a box drawn again or finished) and puts what stood in the middle of the view back
 * where it stood. The engine's own scroll anchoring gives up when the element it holds sits inside the
 * box whose height changes, which is just the case of a box finished while in view; so it is turned
 * off for the change and the list does it itself.
 */
export function keepingMiddle(root: HTMLElement | null, change: () => void): void {
  // a list holding a place keeps it itself
  if (!root || root.hasAttribute('data-holding')) return change();
  const view = root.getBoundingClientRect();
  // (an engine without a layout has no point to look at)
  const hit = document.elementFromPoint?.((view.left + view.right) / 2, (view.top + view.bottom) / 2)?.closest('[data-message-id], [data-line]');
  const ref = hit && root.contains(hit) ? hit : null;
  const before = ref?.getBoundingClientRect().top ?? 0;
  const style = root.style.overflowAnchor;
  if (ref) root.style.overflowAnchor = 'none';
  try {
    change();
  } finally {
    if (ref) {
      if (ref.isConnected) {
        const moved = ref.getBoundingClientRect().top - before;
        if (Math.abs(moved) >= 1) root.scrollTop += moved;
      }
      root.style.overflowAnchor = style;
    }
  }
}

/** What the list knows of one box. */
export type Box = {
  el: HTMLElement | null;
  drawn: boolean;
  kept: boolean;
  /** the box's height when it was emptied, which its empty stand-in keeps */
  height: number;
  gap: number;
  /** it stands below the view, so its oldest rows face the view */
  below: boolean;
  /** the side it is being drawn again from, kept until it is whole */
  fromBelow: boolean;
  /** draws the box again (at once, or its next rows from the side facing the view) or empties it */
  set: (drawn: boolean, atOnce?: boolean) => void;
};

const idle: (cb: (d: IdleDeadline) => void) => number =
  typeof requestIdleCallback === 'function' ? requestIdleCallback : (cb) => window.setTimeout(() => cb({ didTimeout: false, timeRemaining: () => 50 }), 50);
const cancelIdle: (h: number) => void = typeof cancelIdleCallback === 'function' ? cancelIdleCallback : (h) => clearTimeout(h);
/** Emptying a box of 30 rows tears its layout down: only in an idle stretch long enough for it. */
const EMPTY_NEEDS_MS = 8;
/** Ten rows drawn again and laid out. */
const DRAW_NEEDS_MS = 6;

/**
 * Keeps the boxes of rows near the view drawn and empties the far ones. Two observers tell when a box
 * crosses the near and the far distance. A box already in view is drawn again at once, others ten rows
 * per idle callback; emptying is one box per idle callback and never while a page is being fetched.
 */
export function boxWindow(isBusy: () => boolean) {
  let root: HTMLElement | null = null;
  let observers: IntersectionObserver[] = [];
  // a box being drawn in steps that comes into view (a long jump, the scrollbar dragged) is finished at once
  let inView: IntersectionObserver | null = null;
  const boxes = new Map<Element, Box>();
  const toEmpty = new Set<Box>();
  const toDraw = new Set<Box>();
  // far boxes left drawn because the selection reaches into them: looked at again once it changes
  const selected = new Set<Box>();
  let pending = 0;
  let viewHeight = 0;
  // the box the page's find drew last: held drawn until the find lands in another emptied box
  let held: { box: Box; hold: (on: boolean) => void } | null = null;

  const decide = (box: Box) => {
    const next = drawnNext(box.drawn, box.gap, viewHeight, box.kept);
    if (next) toEmpty.delete(box);
    if (next && !box.drawn) {
      box.drawn = true;
      box.fromBelow = box.below;
      if (box.gap === 0) keepingMiddle(root, () => flushSync(() => box.set(true, true)));
      else more(box);
    } else if (!next && box.drawn) {
      toEmpty.add(box);
      schedule();
    }
  };
  const seen = (entries: IntersectionObserverEntry[]) => {
    if (!root) return;
    const view = root.getBoundingClientRect();
    viewHeight = view.height;
    for (const e of entries) {
      const box = boxes.get(e.target);
      if (!box) continue;
      box.gap = gapOf(e.boundingClientRect, view);
      box.below = e.boundingClientRect.top >= view.bottom;
      decide(box);
    }
  };
  const work = (deadline: IdleDeadline) => {
    pending = 0;
    if (!root) return;
    // drawing ahead comes first: its rows are rendered and laid out here, so the frames after only paint them
    const [drawing] = toDraw;
    if (drawing) {
      if (deadline.timeRemaining() < DRAW_NEEDS_MS) return schedule();
      toDraw.delete(drawing);
      if (drawing.el && drawing.drawn) keepingMiddle(root, () => flushSync(() => drawing.set(true)));
      return schedule();
    }
    if (isBusy()) return;
    if (deadline.timeRemaining() < EMPTY_NEEDS_MS) return schedule();
    const [box] = toEmpty;
    if (!box) return;
    toEmpty.delete(box);
    if (box.el && box.drawn && !drawnNext(true, box.gap, viewHeight, box.kept) && holdsSelection(box.el)) {
      selected.add(box);
      return schedule();
    }
    if (box.el && box.drawn && !drawnNext(true, box.gap, viewHeight, box.kept)) {
      box.height = box.el.getBoundingClientRect().height;
      box.drawn = false;
      flushSync(() => box.set(false));
    }
    schedule();
  };
  function schedule() {
    if (!pending && (toDraw.size || (toEmpty.size && !isBusy()))) pending = idle(work);
  }
  /** the box's next rows, in the next idle stretch */
  function more(box: Box) {
    toDraw.add(box);
    if (box.el) inView?.observe(box.el);
    schedule();
  }
  const seenInView = (entries: IntersectionObserverEntry[]) => {
    for (const e of entries) {
      const box = boxes.get(e.target);
      if (!e.isIntersecting) continue;
      inView?.unobserve(e.target);
      if (box && toDraw.delete(box) && box.drawn) keepingMiddle(root, () => flushSync(() => box.set(true, true)));
    }
  };
  const watch = (el: Element) => observers.forEach((o) => o.observe(el));
  let selectionTimer: ReturnType<typeof setTimeout> | undefined;
  const selectionChanged = () => {
    if (!selected.size) return;
    clearTimeout(selectionTimer);
    selectionTimer = setTimeout(() => {
      for (const box of selected) {
        if (box.el && holdsSelection(box.el)) continue;
        selected.delete(box);
        decide(box);
      }
    }, 300);
  };

  return {
    attach(el: HTMLElement | null) {
      observers.forEach((o) => o.disconnect());
      observers = [];
      inView?.disconnect();
      inView = null;
      root = el;
      document.removeEventListener('selectionchange', selectionChanged);
      if (!el) return;
      document.addEventListener('selectionchange', selectionChanged);
      observers = [NEAR, FAR].map((n) => new IntersectionObserver(seen, { root: el, rootMargin: `${n * 100}% 0px` }));
      inView = new IntersectionObserver(seenInView, { root: el });
      toDraw.forEach((box) => box.el && inView!.observe(box.el));
      boxes.forEach((_, box) => watch(box));
    },
    add(box: Box) {
      if (!box.el) return;
      boxes.set(box.el, box);
      if (root) watch(box.el);
    },
    /** A box drawn in part asks for its next rows. */
    more,
    /**
     * The page's find matched words an emptied box keeps: it is drawn at once, in the event, so that the
     * engine finds the words again in its rows and shows them there; `hold` keeps it drawn meanwhile.
     */
    found(box: Box, hold: (on: boolean) => void) {
      if (held && held.box !== box) held.hold(false);
      held = { box, hold };
      toEmpty.delete(box);
      toDraw.delete(box);
      box.kept = true;
      box.drawn = true;
      keepingMiddle(root, () =>
        flushSync(() => {
          hold(true);
          box.set(true, true);
        }),
      );
    },
    remove(box: Box) {
      if (held?.box === box) held = null;
      toEmpty.delete(box);
      selected.delete(box);
      toDraw.delete(box);
      if (!box.el) return;
      boxes.delete(box.el);
      observers.forEach((o) => o.unobserve(box.el!));
      inView?.unobserve(box.el);
    },
    /** The box's marks changed: looked at afresh, as the observers report where it stands now. */
    recheck(box: Box) {
      if (!box.el || !root) return;
      const el = box.el;
      observers.forEach((o) => {
        o.unobserve(el);
        o.observe(el);
      });
    },
    /**
     * Draws at once each empty box that stands in the view (as its estimated height places it), so that
     * a list which draws its older boxes later shows no blank in its first frame; called in a frame
     * callback, it renders them before that frame's paint.
     */
    fill() {
      if (!root) return;
      const view = root.getBoundingClientRect();
      const blank = [...boxes.values()].filter((box) => !box.drawn && box.el && gapOf(box.el.getBoundingClientRect(), view) === 0);
      if (!blank.length) return;
      flushSync(() => {
        for (const box of blank) {
          box.drawn = true;
          toDraw.delete(box);
          box.set(true, true);
        }
      });
    },
    /** A fetch ended: the boxes waiting may be emptied now. */
    resume: () => schedule(),
    stop() {
      clearTimeout(selectionTimer);
      document.removeEventListener('selectionchange', selectionChanged);
      if (pending) cancelIdle(pending);
      pending = 0;
      observers.forEach((o) => o.disconnect());
      inView?.disconnect();
    },
  };
}
export type BoxWindow = ReturnType<typeof boxWindow>;
