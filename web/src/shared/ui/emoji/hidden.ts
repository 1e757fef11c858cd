type DataEmoji = { u: string };

// Pictures that the Apple set draws badly or not at all in this style.
const SINGLES = [
  '26fa', '26fd', '26f5', '231b', '23f3', '231a', '23f0', '26c5', '2614', '26be', '2649', '264b', '1f4f3', '1f46b', '26a1',
];
const KEYCAPS = ['0023-fe0f-20e3', '002a-fe0f-20e3', ...Array.from({ length: 10 }, (_, d) => `003${d}-fe0f-20e3`)];

/**
 * The emoji the picker hides: every joined sequence (professions, couples, families ...) and
 * every emoji written with the presentation selector, plus the keycaps and a few singles.
 */
export function hiddenEmojis(emojis: Record<string, DataEmoji[]>): string[] {
  const hidden = new Set<string>([...SINGLES, ...KEYCAPS]);
  for (const list of Object.values(emojis)) {
    for (const { u } of list) {
      if (u.includes('200d') || u.includes('fe0f')) hidden.add(u);
    }
  }
  return [...hidden];
}
