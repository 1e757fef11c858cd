import { addresses } from '@/shared/configs/addresses';
import { CALL_FRAME_PAGE } from '@/shared/configs/conference';
import { hostIsRunning } from '@/shared/lib/host';
import { appService } from '@/entities/app';

/** The video-conference server's host name, on the same side as the API. */
export const DOMAIN = appService.prodApi ? addresses.conferenceDomain.production : addresses.conferenceDomain.development;

/** The origin of the frame the room runs in: the host's own, else the one of the API's side. */
export function callFrameOrigin(inHost = hostIsRunning(), prodApi = appService.prodApi): string {
  const { host, production, development } = addresses.callFrameOrigin;
  return inHost ? host : prodApi ? production : development;
}
export const callFrameUrl = (origin: string) => `${origin}${CALL_FRAME_PAGE}`;

export const GENERAL_SETTINGS = {
  startWithAudioMuted: false,
  startWithVideoMuted: true,
  disableModeratorIndicator: false,
  startScreenSharing: false,
  enableEmailInStats: false,
  customParticipantMenuButtons: [{ id: 'custom-button', text: 'Custom Button' }],
  customToolbarButtons: [{ id: 'custom-toolbar-button', text: 'Custom Toolbar Button' }],
};

export const INTERFACE_CONFIG_OVERWRITE = { DISABLE_JOIN_LEAVE_NOTIFICATIONS: true };

/** How long a pre-join page waits for an answer before the call counts as unanswered. */
export const CALL_COUNTDOWN_SECONDS = 60;
/** Local-storage key with which a development build may wait less (end-to-end tests of the time-out). */
export const COUNTDOWN_STORAGE_KEY = 'dev_call_countdown_seconds';

/** The countdown of this page: 60 s, or in a development build what local storage asks for. */
export function callCountdownSeconds(): number {
  if (!appService.isDev || typeof localStorage === 'undefined') return CALL_COUNTDOWN_SECONDS;
  let asked: number;
  try {
    asked = Number(localStorage.getItem(COUNTDOWN_STORAGE_KEY));
  } catch {
    return CALL_COUNTDOWN_SECONDS;
  }
  return Number.isInteger(asked) && asked > 0 && asked < CALL_COUNTDOWN_SECONDS ? asked : CALL_COUNTDOWN_SECONDS;
}
