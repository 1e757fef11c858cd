/** A toothed wheel as one closed path, drawn from polar points. */
export function gearPath(cx: number, cy: number, outer: number, inner: number, teeth: number): string {
  const step = (Math.PI * 2) / teeth;
  const pt = (r: number, a: number) => `${(cx + r * Math.cos(a)).toFixed(2)} ${(cy + r * Math.sin(a)).toFixed(2)}`;
  let d = '';
  for (let i = 0; i < teeth; i++) {
    const a = i * step - Math.PI / 2;
    const cmd = i === 0 ? 'M' : 'L';
    d += `${cmd}${pt(inner, a - step * 0.3)}L${pt(outer, a - step * 0.17)}L${pt(outer, a + step * 0.17)}L${pt(inner, a + step * 0.3)}`;
  }
  return d + 'Z';
}
