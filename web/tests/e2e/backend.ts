import { spawn, type ChildProcess } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const backendDir = path.resolve(here, '../../../dev-backend');

export interface Backend {
  url: string;
  stop(): Promise<void>;
}

/** Starts the development backend on a free loopback port with the test surface on. */
export async function startBackend(env: Record<string, string> = {}): Promise<Backend> {
  const child: ChildProcess = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts'], {
    cwd: backendDir,
    env: { ...process.env, PORT: '0', TEST_CONTROL: '1', CONFERENCE_PORT: 'off', CALL_FRAME_PORT: 'off', WEB_ROOT: process.env.E2E_WEB_ROOT ?? path.resolve(here, '../../dist'), ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  // ready once the servers asked for listen too
  const alsoAsked = [['CONFERENCE_PORT', 'conference stand-in'], ['CALL_FRAME_PORT', 'call frame']].filter(([v]) => env[v] && env[v] !== 'off');
  const url = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`backend did not start:\n${log}`)), 30000);
    child.stdout!.on('data', (chunk: Buffer) => {
      log += chunk.toString();
      const m = /on (http:\/\/localhost:\d+)/.exec(log);
      if (m && alsoAsked.every(([, name]) => log.includes(`${name} on `))) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.stderr!.on('data', (chunk: Buffer) => (log += chunk.toString()));
    child.on('exit', (code) => reject(new Error(`backend exited with ${code}:\n${log}`)));
  });
  // a backend that dies mid-run takes every later test with it: say why, once
  let stopping = false;
  child.on('exit', (code, signal) => {
    if (!stopping) console.error(`the development backend at ${url} ended (${code ?? signal}):\n${log.slice(-4000)}`);
  });
  return {
    url,
    stop: () =>
      new Promise<void>((resolve) => {
        stopping = true;
        if (child.exitCode !== null) return resolve();
        child.on('exit', () => resolve());
        child.kill('SIGTERM');
      }),
  };
}
