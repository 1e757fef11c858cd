import { addresses } from '@/shared/configs/addresses';
import { appService } from '@/entities/app';

/** The video-conference server's host name, on the same side as the API. */
export const DOMAIN = appService.prodApi ? addresses.conferenceDomain.production : addresses.conferenceDomain.development;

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
