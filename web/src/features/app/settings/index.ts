export { AppSettings } from './app-settings';
export { SessionModal } from './session-modal';
export { CacheModal } from './cache-modal';
export { AppSettingsView } from './ui/app-settings-view';
export { SessionsModalView } from './ui/sessions-modal-view';
export { SessionCard } from './ui/session-card';
export { CacheView } from './ui/cache-view';
