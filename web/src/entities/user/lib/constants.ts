/** Status dot colour by network status; a last-seen text has no dot. */
export const NetworkStatuses: Record<string, string> = {
  online: 'var(--status-inoffice)',
  offline: '',
};

export const LAST_ACTIVE_UNKNOWN = 'Был(а) в сети недавно';
