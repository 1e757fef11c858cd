import type { App, BotLine } from './app.ts';
import { authenticate, bearerOf } from './auth.ts';
import { forbidden, HttpError, readBody, Router, textOf } from './http.ts';
import type { IncomingMessage } from 'node:http';

// The outside services the client reaches at addresses of their own: the chat bot and the link preview. Here they
// are served by this server, with no envelope, from rules and a table of their own.

export interface ServiceCtx {
  app: App;
  req: IncomingMessage;
  url: URL;
}

const MAX_HISTORY = 200;

/** answered as 204 with no body */
export const NO_CONTENT = Symbol('no content');

function viewerOf(ctx: ServiceCtx, id: string | number): number {
  const { user } = authenticate(ctx.app, bearerOf(ctx.req));
  // the history belongs to the signed-in user only
  if (String(user.id) !== String(id)) throw forbidden('Чужая история');
  return user.id;
}

/** a + b, a - b, a * b, a / b with plain numbers; no evaluation of anything else */
function arithmetic(text: string): string | null {
  const m = /(-?\d+(?:[.,]\d+)?)\s*([+\-*/×:])\s*(-?\d+(?:[.,]\d+)?)/.exec(text);
  if (!m) return null;
  const a = Number(m[1].replace(',', '.'));
  const b = Number(m[3].replace(',', '.'));
  const op = m[2];
  if ((op === '/' || op === ':') && b === 0) return 'На ноль делить нельзя 🙂';
  const r = op === '+' ? a + b : op === '-' ? a - b : op === '*' || op === '×' ? a * b : a / b;
  return `${m[1]} ${op} ${m[3]} = ${Number(r.toFixed(6))}`;
}

export function botAnswer(question: string, now = new Date()): string {
  const q = question.trim().toLowerCase();
  const sum = arithmetic(q);
  if (sum) return sum;
  if (/^(привет|здравств|добр(ый|ое|ого)\s|hello|hi(?!\p{L}))/u.test(q)) return 'Здравствуйте! Я учебный бот Tolvek. Спросите меня о чём-нибудь.';
  if (/(который час|сколько времени|время)/.test(q)) {
    return `Сейчас ${now.toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit', timeZone: 'Europe/Moscow' })} по Москве.`;
  }
  if (/(какое сегодня|дата|число)/.test(q)) return `Сегодня ${now.toLocaleDateString('ru-RU', { day: 'numeric', month: 'long', year: 'numeric', timeZone: 'Europe/Moscow' })}.`;
  if (/(спасибо|благодар)/.test(q)) return 'Пожалуйста! Обращайтесь.';
  if (/(кто ты|что ты умеешь|помощь|help)/.test(q)) {
    return 'Я отвечаю по простым правилам: здороваюсь, считаю примеры вроде «2 + 2», подсказываю время и дату. На остальное отвечаю кратко.';
  }
  if (/(погод)/.test(q)) return 'Погоду я не знаю, но надеюсь, что у вас солнечно ☀️';
  const words = q.split(/\s+/).filter(Boolean).length;
  return `Вы написали ${words} ${words % 10 === 1 && words % 100 !== 11 ? 'слово' : words % 10 >= 2 && words % 10 <= 4 && (words % 100 < 10 || words % 100 >= 20) ? 'слова' : 'слов'}. Чтобы я лучше понял вопрос, пишите подробнее.`;
}

function history(app: App, userId: number): BotLine[] {
  let h = app.bot.get(userId);
  if (!h) {
    h = [];
    app.bot.set(userId, h);
  }
  return h;
}

export interface Preview {
  siteName?: string;
  title?: string;
  description?: string;
  images?: string[];
}

export const PREVIEWS: Record<string, Preview> = {
  'https://example.com/page': {
    siteName: 'Example',
    title: 'Пример страницы',
    description: 'Страница для проверки предпросмотра ссылок.',
    images: ['/public/preview/example.png'],
  },
  'https://habr.com/ru/articles/700000/': {
    siteName: 'Хабр',
    title: 'Как мы ускорили кэш в десять раз',
    description: 'История о гонках, инвалидации и одной бессонной ночи.',
    images: [],
  },
  'https://ya.ru': { siteName: 'Яндекс', title: 'Яндекс — быстрый поиск в интернете', description: 'Найдётся всё.', images: [] },
};

const CITIES: Array<[string, number, number]> = [
  ['Москва', 55.7558, 37.6173],
  ['Санкт-Петербург', 59.9343, 30.3351],
  ['Казань', 55.7963, 49.1088],
  ['Новосибирск', 55.0084, 82.9357],
  ['Екатеринбург', 56.8389, 60.6057],
];

/** reverse geocoding: the nearest of a few cities, or no city far from all of them */
export function cityAt(lat: number, lon: number): string | undefined {
  let best: [string, number] | undefined;
  for (const [name, la, lo] of CITIES) {
    const d = Math.hypot(la - lat, (lo - lon) * Math.cos((lat * Math.PI) / 180));
    if (!best || d < best[1]) best = [name, d];
  }
  return best && best[1] < 2 ? best[0] : undefined;
}

export function serviceRoutes(): Router<ServiceCtx> {
  const r = new Router<ServiceCtx>();
  r.get('/api/history/:userId', (ctx, p) => ({ history: history(ctx.app, viewerOf(ctx, p.userId)).map(({ role, content }) => ({ role, content })) }));
  r.post('/api/send-text', async (ctx) => {
    const body = await readBody(ctx.req);
    const id = typeof body.id === 'number' || typeof body.id === 'string' ? body.id : '';
    const userId = viewerOf(ctx, id);
    const text = textOf(body.text, 8000, 'text');
    if (!text.trim()) throw new HttpError(422, 'Пустой вопрос');
    const h = history(ctx.app, userId);
    const content = botAnswer(text);
    h.push({ role: 'user', content: text }, { role: 'assistant', content });
    if (h.length > MAX_HISTORY) h.splice(0, h.length - MAX_HISTORY);
    return { message: { role: 'assistant', content } };
  });
  r.post('/api/clear-history/:userId', (ctx, p) => {
    ctx.app.bot.delete(viewerOf(ctx, p.userId));
    return { success: true };
  });
  r.get('/api/v2/http/link-preview', (ctx) => {
    const link = ctx.url.searchParams.get('link') ?? '';
    let url: URL;
    try {
      url = new URL(link);
    } catch {
      throw new HttpError(422, 'Неверная ссылка');
    }
    const known = PREVIEWS[link] ?? PREVIEWS[url.toString()];
    if (known) {
      const images = (known.images ?? []).map((i) => (i.startsWith('/') ? ctx.app.baseUrl + i : i));
      return { ...known, images };
    }
    // not in the table: only the site name is known
    return { siteName: url.hostname.replace(/^www\./, ''), images: [] };
  });
  r.get('/reverse', (ctx) => {
    const lat = Number(ctx.url.searchParams.get('lat'));
    const lon = Number(ctx.url.searchParams.get('lon'));
    if (!Number.isFinite(lat) || !Number.isFinite(lon)) throw new HttpError(400, 'Нужны lat и lon');
    const city = cityAt(lat, lon);
    return { lat: String(lat), lon: String(lon), address: city ? { city, country: 'Россия' } : { country: 'Россия' } };
  });
  // the desktop program's update checks: "no update" (204) unless a test has published a release
  const release = (ctx: ServiceCtx) => {
    if (!ctx.app.release) return NO_CONTENT;
    return ctx.app.release;
  };
  r.get('/api/v1/files/get_latest_desktop_release_from_github/:target/:version', release);
  r.get('/api/v2/release/:target/:version', release);
  r.get('/api/v2/files/get_latest_desktop_release/:target/:version', release);
  return r;
}
