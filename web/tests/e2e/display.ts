import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { promisify } from 'node:util';

const exec = promisify(execFile);

export type Display = {
  /** the X display's name, for DISPLAY */
  name: string;
  /** presses keys, types text and so on into the focused window, as a person at the keyboard (xdotool's commands) */
  xdo: (...args: string[]) => Promise<string>;
  stop: () => Promise<void>;
};

/**
 * An X display of its own, for what only a real window does: the browser's own find bar is no part of
 * the page, and only keys pressed on the window reach it.
 */
export async function startDisplay(): Promise<Display> {
  const xvfb: ChildProcess = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let said = '';
  xvfb.stderr!.on('data', (d) => (said += d));
  const name = await new Promise<string>((resolve, reject) => {
    let out = '';
    (xvfb.stdio[3] as NodeJS.ReadableStream).on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(`:${out.trim()}`);
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb exited ${code}: ${said.trim().split('\n').slice(-3).join(' | ')}`)));
  });
  const xdo = async (...args: string[]) => (await exec('xdotool', args, { env: { ...process.env, DISPLAY: name } })).stdout;
  const stop = () =>
    new Promise<void>((resolve) => {
      if (xvfb.exitCode !== null) return resolve();
      xvfb.once('exit', () => resolve());
      xvfb.kill();
    });
  return { name, xdo, stop };
}
