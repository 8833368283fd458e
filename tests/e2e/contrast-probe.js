'use strict';
// Measures, in the page, the contrast of every piece of text on what is shown
// now: its computed colour over the backgrounds painted behind it (colours
// and gradient stops of every ancestor, composited over the window's own
// background). Gives the texts below the level text of their size needs:
// 4.5:1, or 3:1 for text of 24 px, or 18.66 px bold, and larger.
//
// The body of an async function, for the harness's `app.page`.

const CONTRAST_PROBE = String.raw`
const parse = (c) => {
  let m = /^rgba?\(([^)]+)\)$/.exec(c);
  if (m) {
    const p = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
  }
  m = /^color\(srgb ([^)]+)\)$/.exec(c);
  if (m) {
    const p = m[1].split(/[\s/]+/).filter(Boolean).map(Number);
    return [p[0] * 255, p[1] * 255, p[2] * 255, p.length > 3 ? p[3] : 1];
  }
  return null;
};
const over = (top, under) => {
  const a = top[3];
  return [0, 1, 2].map((i) => top[i] * a + under[i] * (1 - a)).concat([1]);
};
const lum = (c) => {
  const ch = c.slice(0, 3).map((v) => {
    v /= 255;
    return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
  });
  return 0.2126 * ch[0] + 0.7152 * ch[1] + 0.0722 * ch[2];
};
const ratio = (a, b) => {
  const x = lum(a), y = lum(b);
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
};
const gradientStops = (image) => {
  const out = [];
  const re = /(rgba?\([^)]+\)|color\(srgb [^)]+\))/g;
  let m;
  while ((m = re.exec(image))) out.push(parse(m[1]));
  return out.filter(Boolean);
};
const page = parse(getComputedStyle(document.body).backgroundColor);
// Every background a point of this element's box may show, as opaque colours.
const backgrounds = (el) => {
  const chain = [];
  for (let e = el; e && e.nodeType === 1; e = e.parentElement) chain.unshift(e);
  let set = [page];
  for (const e of chain) {
    const s = getComputedStyle(e);
    const bg = parse(s.backgroundColor);
    if (bg && bg[3] > 0) set = set.map((b) => over(bg, b));
    if (s.backgroundImage && s.backgroundImage !== 'none') {
      const stops = gradientStops(s.backgroundImage).filter((c) => c[3] > 0);
      if (stops.length) set = [].concat(...set.map((b) => stops.map((c) => over(c, b))));
    }
    const seen = new Set();
    set = set.filter((c) => { const k = c.map(Math.round).join(); if (seen.has(k)) return false; seen.add(k); return true; });
  }
  return set;
};
const opacityOf = (el) => {
  let o = 1;
  for (let e = el; e && e.nodeType === 1; e = e.parentElement) o *= Number(getComputedStyle(e).opacity);
  return o;
};
const scale = parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--ui-scale')) || 1;
const describe = (el) => {
  let s = el.localName;
  if (el.id) s += '#' + el.id;
  else if (el.classList.length) s += '.' + Array.from(el.classList).join('.');
  const p = el.parentElement;
  if (p && p !== document.body) s = (p.id ? '#' + p.id : p.localName + (p.classList.length ? '.' + p.classList[0] : '')) + ' > ' + s;
  return s;
};
const found = [];
const check = (el, text, colour) => {
  const s = getComputedStyle(el);
  const size = parseFloat(s.fontSize) * scale;
  const bold = Number(s.fontWeight) >= 700;
  const need = size >= 24 || (bold && size >= 18.66) ? 3 : 4.5;
  let fg = parse(colour);
  if (!fg) return;
  fg = fg.slice(0, 3).concat([fg[3] * opacityOf(el)]);
  let worst = Infinity;
  for (const bg of backgrounds(el)) worst = Math.min(worst, ratio(over(fg, bg), bg));
  if (worst < need) {
    found.push({ where: describe(el), text: text.slice(0, 40), ratio: Math.round(worst * 100) / 100, need });
  }
};
const words = /[\p{L}\p{N}]/u;
const all = document.body.querySelectorAll('*');
for (const el of all) {
  if (el.closest('svg, [disabled], option')) continue;
  if (!el.getClientRects().length) continue;
  const s = getComputedStyle(el);
  if (s.visibility !== 'visible') continue;
  let text = '';
  for (const n of el.childNodes) if (n.nodeType === 3) text += n.data;
  text = text.trim();
  if (text && words.test(text)) check(el, text, s.color);
  // Placeholders show while a field is empty.
  if ((el.localName === 'input' || el.localName === 'textarea') && !el.value && el.placeholder) {
    check(el, el.placeholder, getComputedStyle(el, '::placeholder').color);
  }
  if (el.classList.contains('is-empty') && el.dataset.placeholder) {
    check(el, el.dataset.placeholder, getComputedStyle(el, '::before').color);
  }
}
return found;
`;

module.exports = { CONTRAST_PROBE };
