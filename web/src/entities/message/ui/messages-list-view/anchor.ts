/** Which point of an element is kept: its bottom against the view's bottom, or its middle against the view's middle. */
export type Edge = 'bottom' | 'middle';

type Rect = { top: number; bottom: number };

/** How far an element's edge stands from the same edge of the view, in px (positive: lower). */
export function offsetOf(el: Rect, view: Rect, edge: Edge): number {
  return edge === 'bottom' ? el.bottom - view.bottom : (el.top + el.bottom) / 2 - (view.top + view.bottom) / 2;
}

/** How much to scroll so that an element that now stands `now` px off stands `wanted` px off again; 0 within a pixel. */
export function correctionOf(now: number, wanted: number): number {
  const d = now - wanted;
  return Math.abs(d) < 1 ? 0 : d;
}

/** The element drawn just above `el` in the list (the one before it in the page), past sentinels. */
export function elementAbove(el: Element): Element | null {
  for (let at: Element | null = el; at; at = at.parentElement) {
    for (let prev = at.previousElementSibling; prev; prev = prev.previousElementSibling) {
      if (prev.hasAttribute('data-sentinel')) continue;
      if (prev.hasAttribute('data-message-id') || prev.hasAttribute('data-line') || prev.hasAttribute('data-empty')) return prev;
      // a box of rows: its lowest element, else the box itself
      const rows = prev.querySelectorAll(':scope > [data-message-id], :scope > [data-line]');
      return rows[rows.length - 1] ?? prev;
    }
    if (!at.parentElement || at.parentElement.hasAttribute('data-testid')) break;
  }
  return null;
}

/**
 * Keeps what the reader looks at in its place while the content changes size around it.
 * - A hold, set where the list places itself (the first unread line, a found message), keeps its
 *   element where it was placed while pictures, videos, link cards and avatars load above or below it,
 *   until the user scrolls.
 * - Without a hold, the message in the middle of the view stays there when the list is resized.
 * The corrections run in the resize observer's turn, after layout and before paint, so nothing jumps.
 */
export function viewAnchor() {
  let root: HTMLElement | null = null;
  // a soft hold follows a resize: the rows re-wrap at the new width around the middle message
  let hold: { el: Element; edge: Edge; at: number; soft?: boolean } | null = null;
  // the offset the list's own corrections left
  let ours: number | null = null;
  let middle: { el: Element; at: number } | null = null;
  let width = 0;
  let height = 0;
  let ro: ResizeObserver | null = null;
  let mo: MutationObserver | null = null;
  let noteTimer: ReturnType<typeof setTimeout> | undefined;
  // the user has scrolled since the middle was last noted
  let userMoved = true;

  const scrollBy = (d: number) => {
    if (!root || !d) return;
    root.scrollTop += d;
    ours = root.scrollTop;
  };
  const keep = (el: Element, edge: Edge, at: number): boolean => {
    if (!root || !el.isConnected) return false;
    scrollBy(correctionOf(offsetOf(el.getBoundingClientRect(), root.getBoundingClientRect(), edge), at));
    return true;
  };

  /** The newest end is in view: the reversed column's offset is 0 there. */
  const atEnd = () => !!root && root.scrollTop > -1;

  /** The message in the middle of the view, as it stands now. */
  const note = () => {
    noteTimer = undefined;
    if (!root || !root.isConnected) return;
    const view = root.getBoundingClientRect();
    const x = (view.left + view.right) / 2;
    // the one kept so far, while it still stands about the middle: a resize that left it a little off
    // centre hands the place on to no neighbour, so the reader's message stays the same one
    const held = middle?.el.isConnected ? middle.el.getBoundingClientRect() : null;
    const centre = (view.top + view.bottom) / 2;
    if (middle && held && held.top <= centre + 60 && held.bottom >= centre - 60) {
      // and where it stands is the reader's choice alone: what the list moved meanwhile is no new place
      if (userMoved) middle = { el: middle.el, at: offsetOf(held, view, 'middle') };
      userMoved = false;
      return;
    }
    userMoved = false;
    for (const dy of [0, -24, 24, -60, 60]) {
      const y = (view.top + view.bottom) / 2 + dy;
      const hit = document.elementFromPoint(x, y)?.closest('[data-message-id], [data-line]');
      if (hit && root.contains(hit)) {
        middle = { el: hit, at: offsetOf(hit.getBoundingClientRect(), view, 'middle') };
        // what a resize will keep, for whoever looks at the page
        root.setAttribute('data-middle', hit.getAttribute('data-message-id') ?? '');
        return;
      }
    }
    middle = null;
    root.removeAttribute('data-middle');
  };
  const noteSoon = () => {
    clearTimeout(noteTimer);
    noteTimer = setTimeout(note, 150);
  };

  const watchChildren = (on: boolean) => {
    if (!root || !ro) return;
    for (const child of Array.from(root.children)) {
      if (on) ro.observe(child);
      else ro.unobserve(child);
    }
    if (on) {
      mo ??= new MutationObserver((changes) => {
        for (const c of changes) c.addedNodes.forEach((n) => n instanceof Element && ro?.observe(n));
      });
      mo.observe(root, { childList: true });
    } else mo?.disconnect();
  };

  const resized = () => {
    if (!root) return;
    const w = root.clientWidth;
    const h = root.clientHeight;
    const viewChanged = w !== width || h !== height;
    width = w;
    height = h;
    if (hold) {
      if (!keep(hold.el, hold.edge, hold.at)) release();
      return;
    }
    if (!viewChanged) return;
    // at the newest end the list stays there (the composer shrinking after a send, a taller window):
    // a middle noted before the list went down would carry the reader back up
    if (atEnd()) {
      middle = null;
      root.removeAttribute('data-middle');
    }
    else if (middle && !keep(middle.el, 'middle', middle.at)) middle = null;
    else if (middle) {
      // the engine's own anchoring would pick another element to hold: the list holds this one
      hold = { el: middle.el, edge: 'middle', at: middle.at, soft: true };
      ours = root.scrollTop;
      root.style.overflowAnchor = 'none';
      root.setAttribute('data-holding', '');
      watchChildren(true);
    }
    noteSoon();
  };
  const scrolled = () => {
    // a scroll the list did not make (the user's, the engine's for a focus or a selection, a script's)
    // takes the reader elsewhere: the hold ends
    if (hold && root && ours !== null && Math.abs(root.scrollTop - ours) > 1) release();
    noteSoon();
  };

  function release() {
    userMoved = true;
    if (!hold) return;
    if (root) root.style.overflowAnchor = '';
    hold = null;
    ours = null;
    root?.removeAttribute('data-holding');
    watchChildren(false);
    noteSoon();
  }

  return {
    attach(el: HTMLElement | null) {
      ro?.disconnect();
      mo?.disconnect();
      root?.removeEventListener('scroll', scrolled);
      ro = null;
      root = el;
      if (!el) return;
      // the observer's first report gives the size: read here, it would lay the page out in the middle
      // of the commit that mounts the list, and again once the rest of that commit has written to it
      width = -1;
      height = -1;
      ro = new ResizeObserver(resized);
      ro.observe(el);
      el.addEventListener('scroll', scrolled, { passive: true });
      if (hold) watchChildren(true);
    },
    /**
     * Keeps `el` `at` px off the view's edge (where it stands now when not given) until the user scrolls;
     * where the content does not reach that far yet, it gets there as the content grows.
     */
    hold(el: Element, edge: Edge, at?: number) {
      if (!root) return;
      const wasHolding = !!hold;
      hold = { el, edge, at: at ?? offsetOf(el.getBoundingClientRect(), root.getBoundingClientRect(), edge) };
      // while it holds, the list keeps the place itself, and knows every offset it set
      ours = root.scrollTop;
      root.style.overflowAnchor = 'none';
      root.setAttribute('data-holding', '');
      if (!wasHolding) watchChildren(true);
    },
    /** The user scrolls: the list stays where she takes it. */
    release,
    holding: () => hold?.el ?? null,
    stop() {
      clearTimeout(noteTimer);
      ro?.disconnect();
      mo?.disconnect();
      root?.removeEventListener('scroll', scrolled);
      hold = null;
    },
  };
}
export type ViewAnchor = ReturnType<typeof viewAnchor>;
