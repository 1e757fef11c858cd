export { WebView, webView } from './ui/web-view';
export { useSignOut, clearSignedInState } from './model/sign-out';
export { getClientId, getClientSecret, clientOrigins } from './lib/client';
export { buildAuthorizeUrl, readCallback, exchangeCode, startSignIn } from './lib/service';
export type { Tokens, ExchangeOutcome } from './lib/service';
