// The first script's size, package by package, against the 200 KB (brotli) it may take.
//   node tests/bench/bundle-size.bench.mjs            builds the client into a folder of its own with a module
//                                                     report, then prints (web/dist, which the tests serve, stays)
//   node tests/bench/bundle-size.bench.mjs --no-build reads the report of the last such build
// Raw sizes are of each module's code before minification; a package's brotli share is its part of
// the whole script's brotli size, as brotli of its own code before minification divides it.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const dist = path.join(tmpdir(), 'tolvek-bundle-size');
const report = process.env.TOLVEK_BUNDLE_REPORT ?? path.join(dist, '.bundle-report.json');
const ANCHOR = 200 * 1024;
const WATCHED = ['framer-motion', 'motion-dom', 'moment', 'axios', 'wavesurfer.js', 'howler', 'yup', 'react-router', 'linkifyjs', 'rc-slider', 'react-webcam'];

if (!process.argv.includes('--no-build')) {
  mkdirSync(dist, { recursive: true });
  execFileSync('npx', ['vite', 'build', '--outDir', dist, '--emptyOutDir'], { cwd: web, stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, TOLVEK_BUNDLE_REPORT: report } });
}

const brotli = (text) => brotliCompressSync(Buffer.from(text), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const chunks = JSON.parse(readFileSync(report, 'utf8'));
const main = chunks.find((c) => c.entry && /(^|\/)main\./.test(c.file));
const mainText = readFileSync(path.join(dist, main.file), 'utf8');
const mainBrotli = brotli(mainText);

const packageOf = (id) => {
  const m = /node_modules\/((?:@[^/]+\/)?[^/]+)/.exec(id);
  if (m) return m[1] === 'react-router' && id.includes('/development/') ? 'react-router (development build)' : m[1];
  const s = /\/src\/([^/]+(?:\/[^/]+)?)/.exec(id);
  return s ? `app: ${s[1]}` : 'other';
};
const groups = new Map();
for (const [id, code] of Object.entries(main.modules)) {
  const k = packageOf(id);
  groups.set(k, (groups.get(k) ?? '') + code);
}
const rows = [...groups].map(([name, code]) => ({ name, raw: code.length, alone: brotli(code) }));
const aloneTotal = rows.reduce((s, r) => s + r.alone, 0);
for (const r of rows) r.share = (r.alone / aloneTotal) * mainBrotli;
rows.sort((a, b) => b.share - a.share);

console.log(`first script ${main.file}: ${kb(mainText.length)} raw, ${kb(mainBrotli)} brotli = ${(mainBrotli / ANCHOR).toFixed(2)} x the 200 KB it may take`);
const eager = chunks.filter((c) => main.imports.includes(c.file));
if (eager.length) console.log(`loaded with it: ${eager.map((c) => c.file).join(', ')}`);
// what the page's head has fetched beside it for the first screen (the chats page, the animation engine)
const head = readFileSync(path.join(dist, 'index.html'), 'utf8');
const preloaded = [...head.matchAll(/<link rel="(?:modulepreload|stylesheet)"[^>]*href="\/([^"]+)"/g)].map((m) => m[1]);
if (preloaded.length) {
  const sizes = preloaded.map((f) => brotli(readFileSync(path.join(dist, f), 'utf8')));
  const all = sizes.reduce((a, b) => a + b, 0);
  console.log(`named in the head beside it: ${preloaded.map((f, i) => `${path.basename(f)} ${kb(sizes[i])}`).join(', ')}`);
  console.log(`first screen in all: ${kb(mainBrotli + all)} brotli`);
}
console.log('\npackage'.padEnd(44) + 'raw'.padStart(10) + 'brotli'.padStart(10) + '  share');
for (const r of rows.slice(0, 30)) {
  console.log(`${r.name.padEnd(43)}${kb(r.raw).padStart(10)}${kb(r.share).padStart(10)}  ${((r.share / mainBrotli) * 100).toFixed(1)}%`);
}
const rest = rows.slice(30);
if (rest.length) console.log(`${`(${rest.length} more)`.padEnd(43)}${kb(rest.reduce((s, r) => s + r.raw, 0)).padStart(10)}${kb(rest.reduce((s, r) => s + r.share, 0)).padStart(10)}`);

console.log('\nwatched libraries:');
for (const name of WATCHED) {
  const inMain = rows.filter((r) => r.name === name || r.name.startsWith(`${name} `));
  const where = chunks.filter((c) => c !== main && Object.keys(c.modules).some((id) => packageOf(id).startsWith(name))).map((c) => c.file);
  const first = inMain.length ? `in the first script (${inMain.map((r) => `${r.name} ${kb(r.share)}`).join(', ')})` : 'not in the first script';
  console.log(`  ${name.padEnd(16)} ${first}${where.length ? `; on demand in ${where.map((f) => path.basename(f)).join(', ')}` : ''}`);
}
const js = readdirSync(path.join(dist, 'static', 'js'));
console.log(`\n${js.length} scripts in dist/static/js`);
