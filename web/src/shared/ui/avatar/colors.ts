type Pair = readonly [from: string, to: string];

const DEFAULT: Pair = ['#9575CD', '#7986CB'];

const TABLE: [string, Pair][] = [
  ['абab', ['#FF8A65', '#EA5A5A']],
  ['вгcd', ['#FF8A65', '#FFB74D']],
  ['деef', ['#F9CE37', '#FFB74D']],
  ['жзgh', ['#AED581', '#DCE775']],
  ['икij', ['#81C784', '#AED581']],
  ['лмkl', ['#4DB6AC', '#81C784']],
  ['ноmn', ['#4DD0E1', '#4DB6AC']],
  ['прop', ['#64B5F6', '#4DD0E1']],
  ['стqr', ['#7986CB', '#64B5F6']],
  ['уфst', ['#9575CD', '#7986CB']],
  ['хцuv', ['#BA68C8', '#9575CD']],
  ['чшwx', ['#F06292', '#BA68C8']],
  ['эюyz', ['#E57373', '#F06292']],
  ['123456789', ['#E57373', '#F06292']],
];

const BY_CHAR = new Map<string, Pair>();
for (const [chars, pair] of TABLE) for (const ch of chars) BY_CHAR.set(ch, pair);

/** The gradient pair picked by the first character of the name, in lower case. */
export function avatarColors(name?: string | null): Pair {
  const first = name ? Array.from(name)[0]?.toLowerCase() : undefined;
  return (first && BY_CHAR.get(first)) || DEFAULT;
}

export function avatarGradient(name?: string | null): string {
  const [from, to] = avatarColors(name);
  return `linear-gradient(70.91deg, ${from} 0%, ${to} 100%)`;
}

/** First letters of the first two words, or the first character for a single word. */
export function avatarInitials(name?: string | null): string {
  if (!name) return '';
  const words = name.split(' ').filter(Boolean);
  if (words.length >= 2) return Array.from(words[0])[0] + Array.from(words[1])[0];
  return Array.from(name)[0] ?? '';
}
