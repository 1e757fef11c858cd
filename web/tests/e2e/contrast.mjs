// Texts and control icons of a page that a person cannot read: each shown text (and each icon of a control)
// whose colour stands under `min`:1 against the colour it is drawn on. The colour under it is found by
// laying the backgrounds of its ancestors over each other; a text over a picture or a gradient is not judged.
export async function lowContrast(page, { root = 'body', min = 2, ignore = [] } = {}) {
  return page.evaluate(({ root, min, ignore }) => {
    const parse = (c) => {
      if (!c || c === 'none' || c === 'transparent' || c.startsWith('url')) return null;
      let m = c.match(/^rgba?\(([^)]+)\)/);
      if (m) {
        const p = m[1].split(/[\s,/]+/).filter(Boolean).map((v) => (v.endsWith('%') ? parseFloat(v) / 100 : Number(v)));
        return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
      }
      m = c.match(/^color\(srgb ([^)]+)\)/);
      if (m) {
        const p = m[1].split(/[\s/]+/).filter(Boolean).map(Number);
        return [p[0] * 255, p[1] * 255, p[2] * 255, p.length > 3 ? p[3] : 1];
      }
      return null;
    };
    const over = (top, under) => {
      const a = top[3];
      return [top[0] * a + under[0] * (1 - a), top[1] * a + under[1] * (1 - a), top[2] * a + under[2] * (1 - a), 1];
    };
    const lum = (c) => {
      const f = (v) => {
        v /= 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      };
      return 0.2126 * f(c[0]) + 0.7152 * f(c[1]) + 0.0722 * f(c[2]);
    };
    const ratio = (a, b) => {
      const [l1, l2] = [lum(a), lum(b)].sort((x, y) => y - x);
      return (l1 + 0.05) / (l2 + 0.05);
    };
    const hex = (c) => '#' + c.slice(0, 3).map((v) => Math.round(v).toString(16).padStart(2, '0')).join('');
    const drawn = (el) => {
      for (let e = el; e; e = e.parentElement) {
        const s = getComputedStyle(e);
        if (s.display === 'none' || s.visibility === 'hidden' || +s.opacity === 0 || e.inert) return false;
      }
      return true;
    };
    const shown = (el) => drawn(el) && !el.closest('[aria-hidden=true]');
    // the solid colour an element's content is drawn on, or null when a picture or a gradient lies under it
    const backdrop = (el) => {
      const layers = [];
      for (let e = el; e; e = e.parentElement) {
        const s = getComputedStyle(e);
        if (s.backgroundImage !== 'none' || e.tagName === 'IMG' || e.tagName === 'VIDEO' || e.tagName === 'CANVAS') return null;
        const c = parse(s.backgroundColor);
        if (c && c[3] > 0) {
          layers.push(c);
          if (c[3] >= 1) break;
        }
      }
      let under = parse(getComputedStyle(document.documentElement).backgroundColor) || [255, 255, 255, 1];
      if (under[3] < 1) under = over(under, [255, 255, 255, 1]);
      for (let i = layers.length - 1; i >= 0; i--) under = over(layers[i], under);
      return under;
    };
    const inView = (r) => r.width >= 1 && r.height >= 1 && r.right > 0 && r.bottom > 0 && r.left < innerWidth && r.top < innerHeight;
    const label = (el, text) => (text || el.getAttribute('aria-label') || el.getAttribute('title') || el.className || el.tagName).toString().trim().slice(0, 40);
    const out = [];
    const judge = (el, colour, what) => {
      const c = parse(colour);
      if (!c || c[3] === 0) return;
      const under = backdrop(el);
      if (!under) return;
      let alpha = c[3];
      // a half-transparent ancestor fades the text and its own background alike; only what it fades into counts
      const r = ratio(over([c[0], c[1], c[2], alpha], under), under);
      if (r < min) out.push({ what, why: `${r.toFixed(2)}:1, ${hex(over([c[0], c[1], c[2], alpha], under))} on ${hex(under)}` });
    };
    const scope = document.querySelector(root);
    if (!scope) return out;
    const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
    const seen = new Set();
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const text = n.textContent.trim();
      const el = n.parentElement;
      if (!text || !el || seen.has(el) || ignore.some((s) => el.closest(s))) continue;
      if (['SCRIPT', 'STYLE', 'NOSCRIPT', 'OPTION', 'TITLE'].includes(el.tagName)) continue;
      seen.add(el);
      const range = document.createRange();
      range.selectNodeContents(n);
      if (![...range.getClientRects()].some(inView) || !shown(el)) continue;
      const s = getComputedStyle(el);
      // text that draws no colour of its own (a gradient fill, a stroke outline) is judged by nothing here
      if (s.webkitTextFillColor && s.webkitTextFillColor !== s.color && parse(s.webkitTextFillColor)?.[3] === 0) continue;
      judge(el, s.color, label(el, text));
    }
    // icons of controls: a line drawing in the text colour of its button
    // (an icon is hidden from the screen reader, not from the eye: its own aria-hidden does not count)
    for (const svg of scope.querySelectorAll('button svg, [role=button] svg, a[href] svg, [role=tab] svg, [role=menuitem] svg, label svg')) {
      if (ignore.some((s) => svg.closest(s))) continue;
      const r = svg.getBoundingClientRect();
      if (!inView(r) || !drawn(svg)) continue;
      const shape = svg.querySelector('path, circle, rect, line, polyline, polygon, ellipse');
      if (!shape) continue;
      const ss = getComputedStyle(shape);
      const paint = ss.stroke && ss.stroke !== 'none' && parseFloat(ss.strokeWidth) > 0 ? ss.stroke : ss.fill;
      const control = svg.closest('button, [role=button], a[href], [role=tab], [role=menuitem], label');
      judge(svg.parentElement, paint, `icon of ${label(control, control.getAttribute('aria-label') || control.innerText)}`);
    }
    return out;
  }, { root, min, ignore });
}
