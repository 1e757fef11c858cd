import { addresses } from '@/shared/configs/addresses';

const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// every Russian letter: "ё" and "Ё" lie outside the А-я range and are named on their own
const LETTERS = 'A-Za-zА-ЯЁа-яё';

export const regex = {
  /** a name as the letters filter takes it: letters and hyphens */
  letters: new RegExp(`^[${LETTERS}-]*$`),
  /** a name as its rule accepts it: letters, hyphens and the backslash */
  name: new RegExp(`^[${LETTERS}\\-\\\\]*$`),
  url: /(http|ftp|https):\/\/([\w_-]+(?:(?:\.[\w_-]+)+))([\w.,@?^=%&:/~+#-]*[\w@?^=%&/~+#-])/,
  urlHTTPS: /(https?:\/\/[^\s]+)/g,
  youTubeUrl: new RegExp(`^(?:https?:\\/\\/)?(?:${addresses.youTubeHosts.map(escape).join('|')})\\/.+$`),
  /** One character outside the Basic Multilingual Plane; captured, so `split` keeps it. */
  emoji: /([\uD800-\uDBFF][\uDC00-\uDFFF])/,
};
