import { readFileSync } from 'node:fs';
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
  /** secrets of the sign-in clients that have one (the others send none) */
  clientSecrets: Record<string, string>;
  /** origin of the public web client, accepted as a sign-in return address for its clients */
  publicWebOrigin: string;
  /** code accepted by the phone sign-in and the corporate e-mail binding (nothing is mailed here) */
  demoCode: string;
  /** port of the conference server's stand-in (https on loopback, started only when CONFERENCE_PORT is set) */
  conferencePort: number | null;
  /** port of the call room frame's address (http on loopback, started only when CALL_FRAME_PORT is set) */
  callFramePort: number | null;
  /** named in /health, so whoever started this process can tell it from another program on the port */
  instance: string;
  /** a user's "Typing" in a chat is relayed at most once in this many milliseconds */
  typingRelayMs: number;
}

// Development values, shared with local builds of the client; a real deployment passes its own
// through the environment.
const defaultSecrets: Record<string, string> = JSON.parse(
  readFileSync(path.resolve(here, '../dev-clients.json'), 'utf8'),
).secrets;

function num(value: string | undefined, fallback: number): number {
  if (value === undefined || value === '') return fallback;
  const n = Number(value);
  return Number.isFinite(n) ? n : fallback;
}

const optionalPort = (value: string | undefined, fallback: number) =>
  value === undefined || value === '' || value === 'off' ? null : num(value, fallback);

export function loadConfig(env: NodeJS.ProcessEnv = process.env): Config {
  const clientSecrets: Record<string, string> = {};
  for (const [id, secret] of Object.entries(defaultSecrets)) {
    clientSecrets[id] = env[`CLIENT_SECRET_${id}`] ?? secret;
  }
  return {
    port: num(env.PORT, 8765),
    host: env.HOST ?? '127.0.0.1',
    webRoot: env.WEB_ROOT ?? path.resolve(here, '../../web/dist'),
    testControl: env.TEST_CONTROL === '1',
    accessTokenTtlSeconds: num(env.ACCESS_TOKEN_TTL, 3600),
    dataSet: env.DATA_SET ?? 'demo',
    clientSecrets,
    publicWebOrigin: env.PUBLIC_WEB_ORIGIN ?? 'https://web.tolvek.app',
    demoCode: env.DEMO_CODE ?? '12345',
    instance: env.TOLVEK_INSTANCE ?? '',
    typingRelayMs: num(env.TYPING_RELAY_MS, 1000),
    conferencePort: optionalPort(env.CONFERENCE_PORT, 8766),
    callFramePort: optionalPort(env.CALL_FRAME_PORT, 8767),
  };
}
