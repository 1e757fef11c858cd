// What a link of a message shows and opens. Only a written http or https address is a link: a click opens
// exactly it, and the card shows what it opens. Direction controls never reorder what a card or a file
// name shows.

/** The characters that reorder text: marks, embeddings, overrides and isolates. */
const BIDI_CONTROLS = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/** The text with its direction controls dropped: a file name shows in the order it is written. */
export const withoutBidiControls = (text: string): string => text.replace(BIDI_CONTROLS, '');

/** The text with each direction control shown as its percent code, the form in which an address carries it. */
export const bidiControlsShown = (text: string): string => text.replace(BIDI_CONTROLS, (c) => encodeURIComponent(c));

const SCRIPTS: [string, RegExp][] = [
  ['latin', /\p{Script=Latin}/u],
  ['cyrillic', /\p{Script=Cyrillic}/u],
  ['greek', /\p{Script=Greek}/u],
  ['armenian', /\p{Script=Armenian}/u],
  ['georgian', /\p{Script=Georgian}/u],
];
const LETTER = /\p{L}/u;

/** True when one label of the host holds letters of more than one script, as "exаmple" with a Cyrillic "а". */
export function mixesScripts(host: string): boolean {
  return host.split('.').some((label) => {
    const seen = new Set<string>();
    for (const ch of label) {
      if (!LETTER.test(ch)) continue;
      seen.add(SCRIPTS.find(([, re]) => re.test(ch))?.[0] ?? 'other');
      if (seen.size > 1) return true;
    }
    return false;
  });
}

export type OpenableLink = {
  /** what a click opens: the address as the browser parses it */
  href: string;
  /** what the card shows */
  text: string;
};

const WRITTEN_WEB = /^https?:\/\//i;

/**
 * A written web address as a card shows and opens it, or null when a click could open nothing (no scheme, or
 * another than http and https). A host that mixes scripts is shown in its ASCII (punycode) form, which is the
 * host a click reaches; direction controls are shown as their codes.
 */
export function openableLink(written: string): OpenableLink | null {
  if (!WRITTEN_WEB.test(written)) return null;
  let url: URL;
  try {
    url = new URL(written);
  } catch {
    return null;
  }
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || !url.hostname) return null;
  const writtenHost = written.replace(WRITTEN_WEB, '').split(/[/?#]/)[0].replace(/^.*@/, '').replace(/:\d*$/, '');
  const text = mixesScripts(writtenHost) ? url.href : bidiControlsShown(written);
  return { href: url.href, text };
}
