const pad = (n: number) => (n < 10 ? `0${n}` : `${n}`);

export function secondsToHms(sec: number, showH = false, showM = true): string {
  const total = Math.max(0, Math.floor(Number(sec) || 0));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  const parts: string[] = [];
  if (showH) parts.push(pad(h));
  if (showM) parts.push(pad(m));
  parts.push(pad(s));
  return parts.join(':');
}

/** Time of day that many seconds after midnight; hours shown from half an hour on. */
export function timeConverter(seconds: number): string {
  const n = Number(seconds);
  if (!Number.isFinite(n) || n < 0) return '00:00';
  const whole = Math.floor(n) % 86400;
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = whole % 60;
  return Math.round(n / 3600) >= 1 ? `${pad(h)}:${pad(m)}:${pad(s)}` : `${pad(m)}:${pad(s)}`;
}

const SI_UNITS = ['kB', 'MB', 'GB', 'TB', 'PB', 'EB', 'ZB', 'YB'];
const IEC_UNITS = ['KiB', 'MiB', 'GiB', 'TiB', 'PiB', 'EiB', 'ZiB', 'YiB'];

export function sizeConverter(bytes = 0, si = true, dp = 1): string {
  const base = si ? 1000 : 1024;
  if (Math.abs(bytes) < base) return `${bytes} B`;
  const units = si ? SI_UNITS : IEC_UNITS;
  const r = 10 ** dp;
  let value = bytes;
  let u = -1;
  do {
    value /= base;
    u += 1;
  } while (Math.round(Math.abs(value) * r) / r >= base && u < units.length - 1);
  return `${value.toFixed(dp)} ${units[u]}`;
}

/** Russian plural form: [one, few, many]. */
export function getEnding(n: number, forms: [string, string, string] | string[]): string {
  let v = n;
  if (v > 100) v %= 100;
  if (v >= 10 && v <= 20) return forms[2];
  if (v > 20) v %= 10;
  if (v === 1) return forms[0];
  if (v === 2 || v === 3 || v === 4) return forms[1];
  return forms[2];
}

/** Lays a "+7XXXXXXXXXX" phone out as "+7 (XXX) XXX-XX-XX". */
export function updatePhone(phone: string): string {
  const p = phone ?? '';
  return `${p.slice(0, 2)} (${p.slice(2, 5)}) ${p.slice(5, 8)}-${p.slice(8, 10)}-${p.slice(10, 12)}`;
}

export function getUniqueArr<T>(list: T[], key: keyof T): T[] {
  const seen = new Set<unknown>();
  return list.filter((item) => {
    const v = item[key];
    if (seen.has(v)) return false;
    seen.add(v);
    return true;
  });
}
