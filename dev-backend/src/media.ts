import { deflateSync } from 'node:zlib';

// Small real media files made from code, so the demo data needs no binary fixtures and is the same on every start.

const crcTable = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(buf: Buffer): number {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

export type Rgb = [number, number, number];
export type Painter = (x: number, y: number) => Rgb;

export function png(width: number, height: number, paint: Painter): Buffer {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  let o = 0;
  for (let y = 0; y < height; y++) {
    raw[o++] = 0;
    for (let x = 0; x < width; x++) {
      const [r, g, b] = paint(x, y);
      raw[o++] = r;
      raw[o++] = g;
      raw[o++] = b;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const mix = (a: Rgb, b: Rgb, t: number): Rgb => [
  Math.round(a[0] + (b[0] - a[0]) * t),
  Math.round(a[1] + (b[1] - a[1]) * t),
  Math.round(a[2] + (b[2] - a[2]) * t),
];

/** A round avatar-like picture: a gradient disc with a lighter ring, on a soft background. */
export function avatarPng(base: Rgb, size = 96): Buffer {
  const light = mix(base, [255, 255, 255], 0.55);
  const c = size / 2;
  return png(size, size, (x, y) => {
    const d = Math.hypot(x - c, y - c) / c;
    if (d > 1) return light;
    const shade = mix(base, light, (x + y) / (2 * size));
    // a simple head-and-shoulders silhouette
    const head = Math.hypot(x - c, y - c * 0.78) < size * 0.18;
    const body = y > c * 1.15 && Math.hypot(x - c, y - c * 1.75) < size * 0.42;
    return head || body ? mix(shade, [255, 255, 255], 0.75) : shade;
  });
}

/** A landscape: sky gradient, a sun and two ranges of hills. Variant picks the palette. */
export function landscapePng(variant: number, width = 480, height = 320): Buffer {
  const palettes: Array<[Rgb, Rgb, Rgb, Rgb]> = [
    [[120, 180, 240], [250, 220, 170], [70, 120, 80], [40, 80, 60]],
    [[250, 150, 110], [255, 230, 180], [140, 90, 120], [80, 50, 90]],
    [[30, 40, 90], [110, 90, 160], [40, 60, 90], [20, 30, 50]],
    [[160, 210, 230], [240, 250, 255], [220, 230, 240], [120, 150, 180]],
  ];
  const [skyTop, skyBottom, hillFar, hillNear] = palettes[variant % palettes.length];
  const sunX = width * (0.25 + 0.15 * (variant % 3));
  const sunY = height * 0.3;
  return png(width, height, (x, y) => {
    const far = height * (0.55 + 0.06 * Math.sin(x / 37 + variant));
    const near = height * (0.72 + 0.05 * Math.sin(x / 23 + variant * 2));
    if (y > near) return mix(hillNear, [0, 0, 0], (y - near) / height);
    if (y > far) return hillFar;
    if (Math.hypot(x - sunX, y - sunY) < height * 0.08) return [255, 240, 200];
    return mix(skyTop, skyBottom, y / far);
  });
}

/** Mono 16-bit PCM WAV with a short tune: each note a sine with a soft envelope. */
export function wav(notes: Array<[number, number]>, sampleRate = 8000): Buffer {
  const total = notes.reduce((s, [, d]) => s + Math.round(d * sampleRate), 0);
  const data = Buffer.alloc(total * 2);
  let o = 0;
  for (const [freq, dur] of notes) {
    const n = Math.round(dur * sampleRate);
    for (let i = 0; i < n; i++) {
      const env = Math.min(1, i / 200, (n - i) / 400);
      const v = freq > 0 ? Math.sin((2 * Math.PI * freq * i) / sampleRate) * env * 0.35 : 0;
      data.writeInt16LE(Math.round(v * 32767), o);
      o += 2;
    }
  }
  const h = Buffer.alloc(44);
  h.write('RIFF', 0, 'ascii');
  h.writeUInt32LE(36 + data.length, 4);
  h.write('WAVE', 8, 'ascii');
  h.write('fmt ', 12, 'ascii');
  h.writeUInt32LE(16, 16);
  h.writeUInt16LE(1, 20); // PCM
  h.writeUInt16LE(1, 22); // mono
  h.writeUInt32LE(sampleRate, 24);
  h.writeUInt32LE(sampleRate * 2, 28);
  h.writeUInt16LE(2, 32);
  h.writeUInt16LE(16, 34);
  h.write('data', 36, 'ascii');
  h.writeUInt32LE(data.length, 40);
  return Buffer.concat([h, data]);
}

/** A speech-like voice note: a wavering tone in short syllables. */
export function voiceWav(seconds: number, seed: number): Buffer {
  const notes: Array<[number, number]> = [];
  let t = 0;
  let s = seed;
  while (t < seconds) {
    s = (s * 1103515245 + 12345) & 0x7fffffff;
    const len = 0.12 + (s % 100) / 500;
    notes.push([180 + (s % 90), len], [0, 0.05]);
    t += len + 0.05;
  }
  return wav(notes);
}

/** A one-page PDF with a few lines of Latin text in a standard font. */
export function pdf(lines: string[]): Buffer {
  const esc = (s: string) => s.replace(/[\\()]/g, (c) => '\\' + c);
  const stream = ['BT', '/F1 18 Tf', '72 760 Td', '24 TL', ...lines.map((l) => `(${esc(l)}) '`), 'ET'].join('\n');
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${Buffer.byteLength(stream)} >>\nstream\n${stream}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  let out = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(Buffer.byteLength(out));
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(out);
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const off of offsets) out += `${String(off).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

/** Width and height of a PNG, GIF or JPEG from its header; null for anything else. */
export function pictureSize(bytes: Buffer): { width: number; height: number } | null {
  if (bytes.length >= 24 && bytes.readUInt32BE(0) === 0x89504e47 && bytes.toString('ascii', 12, 16) === 'IHDR') {
    return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
  }
  if (bytes.length >= 10 && bytes.toString('ascii', 0, 4) === 'GIF8') return { width: bytes.readUInt16LE(6), height: bytes.readUInt16LE(8) };
  if (bytes.length >= 4 && bytes[0] === 0xff && bytes[1] === 0xd8) {
    let at = 2;
    while (at + 9 < bytes.length) {
      if (bytes[at] !== 0xff) return null;
      const marker = bytes[at + 1];
      const length = bytes.readUInt16BE(at + 2);
      // the frame headers (baseline, progressive, ...), not the tables or DHT/JPG/DAC
      if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
        return { width: bytes.readUInt16BE(at + 7), height: bytes.readUInt16BE(at + 5) };
      }
      at += 2 + length;
    }
  }
  return null;
}
