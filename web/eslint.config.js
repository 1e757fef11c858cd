// The layer rule: app > pages > features > entities > shared, each importing only downward, and
// one area of entities or features reaching another only through that area's index.ts. A page's
// code split off on its own may be loaded (with import()) from a folder of an area that has an index.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import tsParser from '@typescript-eslint/parser';

const SRC = path.join(path.dirname(fileURLToPath(import.meta.url)), 'src');
const RANK = { shared: 0, entities: 1, features: 2, pages: 3, app: 4 };
const WITH_AREAS = new Set(['entities', 'features']);

/** Layer, area and the rest of a path under src, or null outside it. */
function place(absolute) {
  const rel = path.relative(SRC, absolute);
  if (rel.startsWith('..') || path.isAbsolute(rel)) return null;
  const [layer, area, ...rest] = rel.split(path.sep);
  if (!(layer in RANK)) return null;
  return { layer, area: WITH_AREAS.has(layer) ? area : undefined, rest: WITH_AREAS.has(layer) ? rest : [] };
}

function target(source, file) {
  if (source.startsWith('@/')) return path.join(SRC, source.slice(2));
  if (source.startsWith('./') || source.startsWith('../')) return path.resolve(path.dirname(file), source);
  return null;
}

const isIndex = (rest) => rest.length === 0 || (rest.length === 1 && /^index(\.tsx?)?$/.test(rest[0]));

const layers = {
  meta: { type: 'problem', schema: [], messages: { upward: '{{from}} must not import {{to}}', deep: 'use {{area}} through its index.ts only' } },
  create(context) {
    const file = context.filename;
    const from = place(file);
    if (!from) return {};
    const check = (node, source, lazy = false) => {
      if (typeof source !== 'string') return;
      const abs = target(source, file);
      const to = abs && place(abs);
      if (!to) return;
      if (RANK[to.layer] > RANK[from.layer]) {
        context.report({ node, messageId: 'upward', data: { from: from.layer, to: `${to.layer} (${source})` } });
        return;
      }
      const sameArea = to.layer === from.layer && to.area === from.area;
      const lazyFolder = lazy && to.rest.length === 1 && !/\.[a-z]+$/.test(to.rest[0]);
      if (to.area && !sameArea && !isIndex(to.rest) && !lazyFolder) {
        context.report({ node, messageId: 'deep', data: { area: `${to.layer}/${to.area}` } });
      }
    };
    return {
      ImportDeclaration: (node) => check(node, node.source.value),
      ExportNamedDeclaration: (node) => node.source && check(node, node.source.value),
      ExportAllDeclaration: (node) => check(node, node.source.value),
      ImportExpression: (node) => node.source.type === 'Literal' && check(node, node.source.value, true),
    };
  },
};

export default [
  { ignores: ['dist/**', 'node_modules/**', '**/*.test.ts', '**/*.test.tsx'] },
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { parser: tsParser, parserOptions: { ecmaFeatures: { jsx: true }, sourceType: 'module' } },
    // the hook rules' own plugin is not used here; its disable comments in the code stay valid
    plugins: { tolvek: { rules: { layers } }, 'react-hooks': { rules: { 'exhaustive-deps': { create: () => ({}) } } } },
    linterOptions: { reportUnusedDisableDirectives: 'off' },
    rules: { 'tolvek/layers': 'error' },
  },
];
