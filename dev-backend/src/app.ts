import type { Config } from './config.ts';
import { Db } from './db.ts';
import { buildData } from './demo.ts';
import { Hub } from './hub.ts';
import { TokenStore } from './tokens.ts';

export interface FailRule {
  id: number;
  method: string;
  /** glob over the path: "*" is one segment or part of one, "**" any run of segments */
  pattern: RegExp;
  source: string;
  status: number;
  body: unknown;
  /** requests left to fail; Infinity for "until cleared" */
  remaining: number;
}

export interface DelayRule {
  method: string;
  pattern: RegExp;
  ms: number;
  remaining: number;
}

export interface BotLine {
  role: 'user' | 'assistant';
  content: string;
}

export interface BindRequest {
  employeeId: number;
  expiresAt: number;
}

/** Everything the server holds; reset() starts over from the data set. */
export class App {
  db!: Db;
  tokens!: TokenStore;
  readonly hub = new Hub();
  failures: FailRule[] = [];
  /** answers held back for a while, for tests of what a slow network shows */
  delays: DelayRule[] = [];
  bot = new Map<number, BotLine[]>();
  /** viewer id -> pending corporate e-mail binding */
  binds = new Map<number, BindRequest>();
  /** the release description the update endpoints answer; none = 204 "no update" */
  release: unknown = null;
  /** "user:chat" -> when that user's last "Typing" in that chat was relayed */
  typingRelayed = new Map<string, number>();
  /** the address this server is reached at, set once it listens */
  baseUrl = '';
  private failId = 0;

  constructor(readonly config: Config) {
    this.reset();
  }

  reset(): void {
    this.db = buildData(this.config.dataSet);
    this.tokens = new TokenStore(() => this.config.accessTokenTtlSeconds);
    this.failures = [];
    this.releaseHeld();
    this.bot = new Map();
    this.binds = new Map();
    this.release = null;
    this.typingRelayed = new Map();
    this.hub.closeAll();
  }

  addFailure(method: string, source: string, status: number, count: number, body: unknown): FailRule {
    const rule: FailRule = {
      id: ++this.failId,
      method: method.toUpperCase(),
      pattern: globToRegExp(source),
      source,
      status,
      body,
      remaining: count > 0 ? count : Infinity,
    };
    this.failures.push(rule);
    return rule;
  }

  addDelay(method: string, source: string, ms: number, count: number): void {
    this.delays.push({ method: method.toUpperCase(), pattern: globToRegExp(source), ms, remaining: count > 0 ? count : Infinity });
  }

  private held = new Set<() => void>();

  /** Waits `ms`, or less when the test lets every held request go. */
  hold(ms: number): Promise<void> {
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        this.held.delete(done);
        resolve();
      };
      const timer = setTimeout(done, ms);
      this.held.add(done);
    });
  }

  /** How many requests are held now. */
  heldCount(): number {
    return this.held.size;
  }

  /** Lets every held request go on, and holds no more. */
  releaseHeld(): void {
    this.delays = [];
    for (const done of [...this.held]) done();
  }

  /** how long to hold this request back (0: not at all); a matching rule is used up by one request */
  takeDelay(method: string, path: string): number {
    const rule = this.delays.find((r) => (r.method === '*' || r.method === method) && r.pattern.test(path));
    if (!rule) return 0;
    rule.remaining--;
    if (rule.remaining <= 0) this.delays = this.delays.filter((r) => r !== rule);
    return rule.ms;
  }

  /** the first matching rule, used up by one request */
  takeFailure(method: string, path: string): FailRule | undefined {
    const rule = this.failures.find((r) => (r.method === '*' || r.method === method) && r.pattern.test(path));
    if (!rule) return undefined;
    rule.remaining--;
    if (rule.remaining <= 0) this.failures = this.failures.filter((r) => r !== rule);
    return rule;
  }
}

export function globToRegExp(glob: string): RegExp {
  const normalized = '/' + glob.replace(/^\/+/, '');
  let re = '';
  for (let i = 0; i < normalized.length; i++) {
    const ch = normalized[i];
    if (ch === '*' && normalized[i + 1] === '*') {
      re += '.*';
      i++;
    } else if (ch === '*') re += '[^/]*';
    else re += ch.replace(/[.+?^${}()|[\]\\]/g, '\\$&');
  }
  return new RegExp(`^${re}/?$`);
}
