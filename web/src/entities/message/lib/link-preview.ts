import { axios } from '@/shared/lib/axios-client';
import { addresses } from '@/shared/configs/addresses';
import { regex } from '@/shared/lib/helpers';
import { hostIsRunning, Http, limitConcurrency } from '@/shared/lib/host';
import { fileConverter } from '@/shared/lib/file-converter';
import { appService } from '@/entities/app';

/** A link card's content: the service's answer for one word of a text. */
export type LinkPreview = {
  fullUrl: string;
  siteName?: string;
  title?: string;
  description?: string;
  images?: string[];
  /** the word's position in the text */
  id: number;
};

type PreviewAnswer = Pick<LinkPreview, 'siteName' | 'title' | 'description' | 'images'>;

/** Where the link-preview service answers. */
export function linkPreviewBase(): string {
  const urls = appService.getUrls();
  const prod = addresses.production;
  const onProductionApi = appService.prodApi && urls.backBaseURL === prod.apiBase.replace(/\/+$/, '');
  const base = onProductionApi ? prod.linkPreview : addresses.development.linkPreview ?? urls.backBaseURL;
  return base.replace(/\/+$/, '');
}

/** The words of a text that get a preview, with their positions; line breaks do not split words. */
export function previewWords(text: string): { word: string; id: number }[] {
  if (!text) return [];
  return text
    .split(' ')
    .map((word, id) => ({ word, id }))
    .filter(({ word }) => regex.url.test(word) && !word.includes('localhost'));
}

const text = (v: unknown) => (typeof v === 'string' ? v : undefined);

/**
 * Asks the preview service for every link of the text, as plain requests: the service lies outside
 * the messenger and never gets the viewer's token. One failure leaves the text without previews.
 */
export async function fetchLinkPreviews(message: string): Promise<LinkPreview[]> {
  const words = previewWords(message);
  if (!words.length) return [];
  const base = linkPreviewBase();
  try {
    return await Promise.all(
      words.map(async ({ word, id }) => {
        const { data } = await axios.get<PreviewAnswer>(`${base}/api/v2/http/link-preview`, {
          params: { link: word },
          withCredentials: false,
        });
        const images = Array.isArray(data?.images) ? data.images.filter((i): i is string => typeof i === 'string') : [];
        return { fullUrl: word, siteName: text(data?.siteName), title: text(data?.title), description: text(data?.description), images, id };
      }),
    );
  } catch {
    return [];
  }
}

const PRIVATE_V4 = [/^127\./, /^10\./, /^192\.168\./, /^172\.(1[6-9]|2\d|3[01])\./, /^169\.254\./, /^0\./];

const IPV4 = /^\d{1,3}(\.\d{1,3}){3}$/;

/** The eight 16-bit groups of an IPv6 address, or null when it is none (a name, say). */
function ipv6Groups(h: string): number[] | null {
  if (!h.includes(':') || !/^[0-9a-f:.]+$/.test(h)) return null;
  let text = h;
  // a dotted IPv4 tail stands for the last two groups
  const tail = /(\d{1,3}(\.\d{1,3}){3})$/.exec(text);
  if (tail) {
    const [a, b, c, d] = tail[1].split('.').map(Number);
    text = `${text.slice(0, -tail[1].length)}${((a << 8) | b).toString(16)}:${((c << 8) | d).toString(16)}`;
  }
  const halves = text.split('::');
  if (halves.length > 2) return null;
  const part = (s: string) => (s ? s.split(':') : []);
  const [head, rest] = [part(halves[0]), halves.length === 2 ? part(halves[1]) : []];
  const missing = 8 - head.length - rest.length;
  if (halves.length === 2 ? missing < 1 : missing !== 0) return null;
  const groups = [...head, ...Array(halves.length === 2 ? missing : 0).fill('0'), ...rest];
  if (groups.some((g) => !/^[0-9a-f]{1,4}$/.test(g))) return null;
  return groups.map((g) => parseInt(g, 16));
}

/**
 * A loopback, private or link-local address written as such; a name is never judged here (the host
 * judges it after resolving it). IPv6: loopback, unique-local fc00::/7, link-local fe80::/10, and an
 * IPv4 address mapped into it is judged as that address.
 */
export function isPrivateHost(hostname: string): boolean {
  const h = hostname.replace(/^\[|\]$/g, '').toLowerCase();
  if (h === 'localhost' || h.endsWith('.localhost')) return true;
  if (IPV4.test(h)) return PRIVATE_V4.some((r) => r.test(h));
  const g = ipv6Groups(h);
  if (!g) return false;
  if (g.every((x, i) => x === (i === 7 ? 1 : 0)) || g.every((x) => x === 0)) return true;
  if ((g[0] & 0xfe00) === 0xfc00 || (g[0] & 0xffc0) === 0xfe80) return true;
  if (g.slice(0, 5).every((x) => x === 0) && g[5] === 0xffff) {
    return isPrivateHost(`${g[6] >> 8}.${g[6] & 255}.${g[7] >> 8}.${g[7] & 255}`);
  }
  return false;
}

/** The picture of a card that may be fetched: inside the host only, never the placeholder logo nor a private address. */
export function previewImageToFetch(preview: LinkPreview | undefined, inHost = hostIsRunning()): string | null {
  if (!inHost || !preview?.images?.length) return null;
  if (preview.images.includes(addresses.previewPlaceholderLogo)) return null;
  const first = preview.images[0];
  let url: URL;
  try {
    url = new URL(first);
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return null;
  // a development build may show the pictures its own backend serves
  const own = (() => {
    try {
      return new URL(appService.getUrls().backBaseURL).origin === url.origin;
    } catch {
      return false;
    }
  })();
  if (isPrivateHost(url.hostname) && !(own && appService.isDev)) return null;
  return url.toString();
}

/** A card's picture is fetched without a click, and one text may hold dozens of links. */
export const PREVIEW_IMAGE_MAX_BYTES = 2 * 1024 * 1024;
const previewPictures = limitConcurrency(2);

/**
 * The picture's bytes through the host, shown from an in-memory address; a refusal or a picture
 * above PREVIEW_IMAGE_MAX_BYTES gives nothing. At most two are fetched at a time.
 */
export async function fetchPreviewImage(url: string): Promise<string | null> {
  try {
    const bytes = await previewPictures(() => Http.getBytes(url, { maxBytes: PREVIEW_IMAGE_MAX_BYTES }));
    return fileConverter.arrayBufferToBlobLocalPath(bytes.buffer as ArrayBuffer, 'img');
  } catch {
    return null;
  }
}
