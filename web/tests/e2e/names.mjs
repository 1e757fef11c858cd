// Icon-only controls of a page that tell a person nothing: each visible button (or element acting as one) with
// no text of its own must carry its name for a screen reader (aria-label) and as a tooltip (title).
export async function unnamedIcons(page, { root = 'body', ignore = [] } = {}) {
  return page.evaluate(({ root, ignore }) => {
    const out = [];
    const shown = (el) => {
      for (let e = el; e; e = e.parentElement) {
        const s = getComputedStyle(e);
        if (s.display === 'none' || s.visibility === 'hidden' || +s.opacity === 0) return false;
      }
      return !el.closest('[aria-hidden=true]');
    };
    for (const el of document.querySelector(root)?.querySelectorAll('button, [role=button]') || []) {
      if (ignore.some((s) => el.closest(s)) || !shown(el)) continue;
      const r = el.getBoundingClientRect();
      if (r.width < 1 || r.height < 1 || r.right < 0 || r.bottom < 0 || r.left > innerWidth || r.top > innerHeight) continue;
      if (el.innerText.trim() || !el.querySelector('svg, img')) continue;
      const name = el.getAttribute('aria-label') || '';
      const tip = el.getAttribute('title') || '';
      if (!name || !tip) out.push({ what: (name || tip || el.className || el.tagName).toString().slice(0, 40), why: !name ? 'has no aria-label' : 'has no tooltip (title)' });
    }
    return out;
  }, { root, ignore });
}
