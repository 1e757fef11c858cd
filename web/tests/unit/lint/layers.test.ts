// @vitest-environment node
import path from 'node:path';
import { ESLint } from 'eslint';

const web = path.resolve(__dirname, '../../..');
const eslint = new ESLint({ cwd: web });

/** The layer rule's verdicts on one import written in one file of the tree. */
async function verdict(file: string, source: string) {
  const [result] = await eslint.lintText(`${source}\nexport {};\n`, { filePath: path.join(web, file) });
  return result.messages.filter((m) => m.ruleId === 'tolvek/layers').map((m) => m.message);
}

describe('the layer rule', () => {
  it.each([
    ['shared importing an entity', 'src/shared/lib/x.ts', "import { a } from '@/entities/viewer';", 'shared must not import'],
    ['shared reaching up with a relative path', 'src/shared/hooks/x.ts', "import { a } from '../../app/wiring';", 'shared must not import'],
    ['an entity importing a feature', 'src/entities/chat/lib/x.ts', "import { a } from '@/features/app';", 'entities must not import'],
    ['a page importing the app', 'src/pages/main/x.tsx', "import { a } from '@/app/wiring';", 'pages must not import'],
    ['an entity reaching into another one', 'src/entities/message/lib/x.ts', "import { a } from '@/entities/chat/lib/service';", 'through its index.ts'],
    ['a type reaching into another entity', 'src/entities/chat/model/x.ts', "import type { A } from '@/entities/message/model/types';", 'through its index.ts'],
    ['a re-export from inside another entity', 'src/entities/chat/x.ts', "export { a } from '@/entities/viewer/model/store';", 'through its index.ts'],
    ['the app reaching into a feature', 'src/app/x.ts', "import { a } from '@/features/app/navbar';", 'through its index.ts'],
    ['code loaded later from deep inside an area', 'src/pages/x.ts', "import('@/features/app/settings/app-settings');", 'through its index.ts'],
  ])('refuses %s', async (_n, file, source, message) => {
    expect((await verdict(file, source)).join('\n')).toContain(message);
  });

  it.each([
    ['an entity through its index', 'src/entities/message/lib/x.ts', "import { a } from '@/entities/chat';"],
    ['an entity inside itself', 'src/entities/chat/lib/x.ts', "import { a } from '../model/api';"],
    ['shared inside shared', 'src/shared/hooks/x.ts', "import { a } from '@/shared/lib/axios-client/client';"],
    ['the app wiring the layers below', 'src/app/x.ts', "import { a } from '@/entities/viewer'; import { b } from '@/shared/lib/store';"],
    ['a package', 'src/shared/lib/x.ts', "import { a } from 'axios';"],
    ['code split off from a folder of an area', 'src/pages/x.ts', "import('@/features/app/settings');"],
  ])('allows %s', async (_n, file, source) => {
    expect(await verdict(file, source)).toEqual([]);
  });
});
