import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));

export interface Config {
  port: number;
  host: string;
  webRoot: string;
  /** enables the /test control surface used by end-to-end tests */
  testControl: boolean;
  accessTokenTtlSeconds: number;
  dataSet: string;
}

export function loadConfig(env: NodeJS.ProcessEnv = process.env): Config {
  return {
    port: Number(env.PORT ?? 8765),
    host: env.HOST ?? '127.0.0.1',
    webRoot: env.WEB_ROOT ?? path.resolve(here, '../../web/dist'),
    testControl: env.TEST_CONTROL === '1',
    accessTokenTtlSeconds: Number(env.ACCESS_TOKEN_TTL ?? 3600),
    dataSet: env.DATA_SET ?? 'demo',
  };
}
