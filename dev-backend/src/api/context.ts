import type { IncomingMessage, ServerResponse } from 'node:http';
import type { App } from '../app.ts';
import type { ChatRec, SessionRec, UserRec } from '../db.ts';
import { forbidden, notFound, Router } from '../http.ts';

export interface Ctx {
  app: App;
  req: IncomingMessage;
  res: ServerResponse;
  url: URL;
  query: URLSearchParams;
  user: UserRec;
  session: SessionRec;
}

export type ApiRouter = Router<Ctx>;

/** a chat the viewer takes part in, else 404 (a stranger learns nothing about it) */
export function memberChat(ctx: Ctx, chatId: string): ChatRec {
  const chat = ctx.app.db.chats.get(Number(chatId));
  if (!chat || !ctx.app.db.isMember(chat, ctx.user.id)) throw notFound('Чат не найден');
  return chat;
}

export function ownerOf(ctx: Ctx, chat: ChatRec): void {
  if (ctx.app.db.roleOf(chat, ctx.user.id) !== 'Owner') throw forbidden('Это может сделать только владелец чата');
}

export const one = (data: unknown) => ({ data });
