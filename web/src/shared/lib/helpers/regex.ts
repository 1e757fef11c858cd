import { addresses } from '@/shared/configs/addresses';

const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

export const regex = {
  url: /(http|ftp|https):\/\/([\w_-]+(?:(?:\.[\w_-]+)+))([\w.,@?^=%&:/~+#-]*[\w@?^=%&/~+#-])/,
  urlHTTPS: /(https?:\/\/[^\s]+)/g,
  youTubeUrl: new RegExp(`^(?:https?:\\/\\/)?(?:${addresses.youTubeHosts.map(escape).join('|')})\\/.+$`),
  /** One character outside the Basic Multilingual Plane; captured, so `split` keeps it. */
  emoji: /([\uD800-\uDBFF][\uDC00-\uDFFF])/,
};
