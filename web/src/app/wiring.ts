// The composition root: the core modules of `shared` get what they need of the areas here.
import { hashKey, partialMatchKey, type QueryClient, type QueryKey } from '@tanstack/react-query';
import { appService } from '@/entities/app';
import { viewerStore, type Tokens } from '@/entities/viewer';
import { chatKeys, chatService, chatStore, chatActions } from '@/entities/chat';
import { keepFailedSends, messageKeys, persistFailedSends } from '@/entities/message';
import { isCallAddress } from '@/entities/call';
import { configureQueryCache, dropQueryCache, queryClient } from '@/shared/configs/query-client';
import { configureFs } from '@/shared/hooks/use-fs';
import { configureSocket, getSocketConnection, onSocketReady } from '@/shared/hooks/use-web-socket';
import { axiosClient, configureAxiosClient } from '@/shared/lib/axios-client';
import { Commands } from '@/shared/lib/host';
import { readStoredObject } from '@/shared/lib/store';

const VIEWER_STORAGE = 'viewer_storage';
const PAGE_START = typeof performance !== 'undefined' ? Math.floor(performance.timeOrigin) : Date.now();
const REFRESH_LOCK = 'tolvek-token-refresh';

/**
 * The tokens as stored now. Every window shares them and the backend rotates the refresh token,
 * so a window never trusts its own memory of them.
 */
export function readStoredTokens(): Tokens | null {
  const tokens = readStoredObject(VIEWER_STORAGE)?.tokens;
  return tokens && typeof tokens === 'object' && typeof tokens.access_token === 'string' ? (tokens as Tokens) : null;
}

function storedViewerId(): number | null {
  const id = viewerStore.getState().viewer.value?.id ?? readStoredObject(VIEWER_STORAGE)?.viewer?.id;
  return typeof id === 'number' || typeof id === 'string' ? Number(id) : null;
}

type Locks = { request<T>(name: string, run: () => Promise<T>): Promise<T> };

/** One refresh at a time across the windows of the origin. */
function exclusive<T>(run: () => Promise<T>): Promise<T> {
  const locks = typeof navigator !== 'undefined' ? ((navigator as unknown as { locks?: Locks }).locks ?? null) : null;
  return locks ? locks.request(REFRESH_LOCK, run) : run();
}

const sameTokens = (a: Tokens | null | undefined, b: Tokens | null | undefined) =>
  (a?.access_token ?? '') === (b?.access_token ?? '') && (a?.refresh_token ?? '') === (b?.refresh_token ?? '');

/**
 * Another window wrote the tokens: take them into this window's store without writing them back.
 * Gone tokens mean that window signed out: this one stops writing its cache and shows the sign-in.
 */
export function adoptStoredTokens(client: QueryClient = queryClient): void {
  const stored = readStoredTokens();
  const held = viewerStore.getState().tokens.value;
  if (sameTokens(stored, held)) return;
  viewerStore.setState((state) => ({ tokens: { ...state.tokens, value: stored } }));
  if (!stored?.access_token) {
    forgetAccount();
    void dropQueryCache(client);
  }
}

/** The signed-out window keeps nothing of the account, in memory or stored. */
function forgetAccount() {
  const { viewer, session } = viewerStore.getState();
  viewer.clear();
  session.clear();
}

/**
 * After the socket comes back, what happened while it was away is fetched again: the open
 * chat's listening is renewed, and its messages, the chat lists and the unread total reloaded.
 */
export function recoverAfterReconnect(client: QueryClient = queryClient): void {
  const openChatId = chatService.getOpenChatId();
  // the chat this window listens to: the one it subscribed, else the one it shows
  const listening = chatStore.getState().chatSubscription.value ?? openChatId;
  if (listening) chatActions.subscribe(listening);
  if (openChatId) {
    void client.invalidateQueries({ queryKey: messageKeys.messages(openChatId), exact: true });
    void client.invalidateQueries({ queryKey: chatKeys.chat(openChatId), exact: true });
  }
  void chatService.invalidateChatLists(client);
  void client.invalidateQueries({ queryKey: chatKeys.totalPending(), exact: true });
}

let wired = false;

/** Connects the core modules to the session, the host bridge and the query cache, once per page. */
export function wireCore() {
  if (wired) return;
  wired = true;
  configureAxiosClient({
    baseURL: () => appService.getUrls().backBaseURL,
    getTokens: readStoredTokens,
    setTokens: (tokens) => viewerStore.getState().tokens.set(tokens),
    clearTokens: () => {
      viewerStore.getState().tokens.clear();
      forgetAccount();
    },
    sendAuth: (token) => getSocketConnection().sendMessage('Auth', { token }),
    refreshClient: () => appService.getRefreshClient(),
    exclusive,
  });
  configureSocket(() => ({
    url: appService.getUrls().socketUrl,
    getToken: () => readStoredTokens()?.access_token,
  }));
  configureFs({
    accessToken: () => readStoredTokens()?.access_token,
    apiBase: () => appService.getUrls().backBaseURL,
  });
  // A call window's cache holds little but the viewer: written, it would replace the main window's
  // snapshot, and it needs none of the snapshot's chats and messages (inside the host its page may
  // neither read nor write files at all).
  const inCallWindow = () => typeof window !== 'undefined' && isCallAddress(window.location.pathname);
  configureQueryCache({
    owner: storedViewerId,
    canWrite: () => !!readStoredTokens()?.access_token && !inCallWindow(),
    canRead: () => !inCallWindow(),
  });
  appService.registerHostDeviceName(() => Commands.getDeviceName());
  // a signed-out page must not start the next account from this one's cache
  axiosClient.onSignedOut(() => dropQueryCache(queryClient));
  keepFailedSends(queryClient);
  // texts that failed before a reload or a restart come back to their chats
  persistFailedSends(storedViewerId);
  if (typeof window !== 'undefined') {
    window.addEventListener('storage', (e) => {
      if (e.key === VIEWER_STORAGE || e.key === null) adoptStoredTokens();
    });
  }
}

/**
 * The first connection: what was fetched (or is being fetched) before it may miss a frame sent
 * before the socket was signed in, so those entries of the open chat and the lists are asked again.
 * Entries still empty are fetched after this moment anyway.
 */
export function catchUpAfterFirstConnect(client: QueryClient = queryClient): void {
  const openChatId = chatService.getOpenChatId();
  const prefixes: QueryKey[] = [chatKeys.lists()];
  const exact: QueryKey[] = [chatKeys.totalPending()];
  if (openChatId) exact.push(messageKeys.messages(openChatId), chatKeys.chat(openChatId));
  const exactHashes = new Set(exact.map((key) => hashKey(key)));
  void client.invalidateQueries({
    predicate: (q) =>
      // entries restored from the last run are fetched again after the restore anyway
      (q.state.fetchStatus === 'fetching' || (q.state.data !== undefined && q.state.dataUpdatedAt >= PAGE_START)) &&
      (exactHashes.has(q.queryHash) || prefixes.some((key) => partialMatchKey(q.queryKey, key))),
  });
}

/** Starts the page's socket and what it does after each (re)connection. */
export function startSocket(client: QueryClient = queryClient) {
  getSocketConnection();
  onSocketReady(({ reconnected }) => {
    if (reconnected) recoverAfterReconnect(client);
    else catchUpAfterFirstConnect(client);
  });
}
