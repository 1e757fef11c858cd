import type { ReactNode } from 'react';
import { gearPath } from './gear';

// Line drawings on a 24 px grid; stroke and fill follow the current text colour.
const bubble = 'M4 5.5A1.5 1.5 0 0 1 5.5 4h13A1.5 1.5 0 0 1 20 5.5v10a1.5 1.5 0 0 1-1.5 1.5H9l-5 4z';
const speaker = 'M4 9.5h3.5L12 5.5v13l-4.5-4H4z';
const bell = 'M6 16v-5a6 6 0 0 1 12 0v5l1.5 2h-15z';
const person = (
  <>
    <circle cx="9" cy="8" r="3.5" />
    <path d="M2.5 20c.6-3.6 3.2-5.5 6.5-5.5s5.9 1.9 6.5 5.5" />
  </>
);
const camera = 'M3 9a2 2 0 0 1 2-2h2.5L9 5h6l1.5 2H19a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z';
const mic = (
  <>
    <rect x="9" y="3" width="6" height="11" rx="3" />
    <path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M9 21h6" />
  </>
);
const slash = <path d="M3.5 3.5l17 17" />;
const briefcase = (
  <>
    <rect x="3" y="7" width="18" height="13" rx="2" />
    <path d="M8.5 7V5.5A1.5 1.5 0 0 1 10 4h4a1.5 1.5 0 0 1 1.5 1.5V7" />
  </>
);
const videocam = (
  <>
    <rect x="2.5" y="6" width="13" height="12" rx="2.5" />
    <path d="M15.5 10.5l6-3.5v10l-6-3.5z" />
  </>
);
const handset =
  'M5 3.5h3.3l1.9 4.6-2.4 1.5a11 11 0 0 0 6.6 6.6l1.5-2.4 4.6 1.9V19a1.5 1.5 0 0 1-1.6 1.5C10.6 20 4 13.4 3.5 5.1A1.5 1.5 0 0 1 5 3.5z';

export const baseIcons = {
  add: <path d="M12 5v14M5 12h14" />,
  'add-company': (
    <>
      <path d="M4 20V6a2 2 0 0 1 2-2h7a2 2 0 0 1 2 2v14M2.5 20h14M8 8h3M8 12h3M8 16h3M19.5 10v6M16.5 13h6" />
    </>
  ),
  'add-contact': (
    <>
      {person}
      <path d="M19 8v6M16 11h6" />
    </>
  ),
  'add-image': (
    <path d="M20 13v5a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h7M4 17l4.5-4.5 3 3L15 12l5 5M18 2.5v6M15 5.5h6" />
  ),
  'add-photo': (
    <>
      <path d="M14 5H9.5L8 7H5a2 2 0 0 0-2 2v9a2 2 0 0 0 2 2h13a2 2 0 0 0 2-2v-6" />
      <circle cx="11.5" cy="13" r="3.5" />
      <path d="M19 2v6M16 5h6" />
    </>
  ),
  'arrow-drop-down': <path d="M7 10l5 5 5-5" />,
  'arrow-drop-left': <path d="M14 7l-5 5 5 5" />,
  'arrow-drop-right': <path d="M10 7l5 5-5 5" />,
  'arrow-drop-up': <path d="M7 14l5-5 5 5" />,
  'arrow-left': <path d="M19 12H5M11 6l-6 6 6 6" />,
  'attach-file': (
    <path d="M19.5 11.5l-7.6 7.6a5 5 0 0 1-7.1-7.1l8.4-8.4a3.3 3.3 0 0 1 4.7 4.7l-8.4 8.4a1.6 1.6 0 0 1-2.3-2.3l7.6-7.6" />
  ),
  block: (
    <>
      <circle cx="12" cy="12" r="8.5" />
      <path d="M6 6l12 12" />
    </>
  ),
  call: <path d={handset} />,
  'call-end': (
    <path d="M3 13.8c5-4.6 13-4.6 18 0 .5.5.5 1.3 0 1.8l-1.6 1.6a1 1 0 0 1-1.3.1l-2.4-1.7a1 1 0 0 1-.4-.9l.2-1.9a10 10 0 0 0-7 0l.2 1.9a1 1 0 0 1-.4.9l-2.4 1.7a1 1 0 0 1-1.3-.1L3 15.6a1.3 1.3 0 0 1 0-1.8z" />
  ),
  camera: (
    <>
      <path d={camera} />
      <circle cx="12" cy="13" r="3.5" />
    </>
  ),
  chat: (
    <>
      <path d={bubble} />
      <path d="M8 9h8M8 12.5h5" />
    </>
  ),
  'chat-mute': (
    <>
      <path d={bubble} />
      {slash}
    </>
  ),
  check: <path d="M5 12.5l4.5 4.5L19 7.5" />,
  'check-circle': (
    <>
      <circle cx="12" cy="12" r="8.5" />
      <path d="M8 12.5l2.8 2.8L16.5 9.5" />
    </>
  ),
  'check-outlined': <path d="M6 12.5l4 4L18 8.5" strokeWidth="2.6" />,
  clock: (
    <>
      <circle cx="12" cy="12" r="8.5" />
      <path d="M12 7v5l3.5 2" />
    </>
  ),
  close: <path d="M6.5 6.5l11 11M17.5 6.5l-11 11" />,
  contacts: (
    <>
      <rect x="5" y="3" width="14" height="18" rx="2" />
      <circle cx="12" cy="10" r="2.5" />
      <path d="M8.5 17c.5-2 1.8-3 3.5-3s3 1 3.5 3M3 7h2M3 12h2M3 17h2" />
    </>
  ),
  copy: (
    <>
      <rect x="8" y="8" width="12" height="12" rx="2" />
      <path d="M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h2" />
    </>
  ),
  'create-group': (
    <>
      <circle cx="8" cy="8" r="3" />
      <path d="M2.5 19c.5-3 2.7-4.5 5.5-4.5 1.5 0 2.8.4 3.8 1.3" />
      <circle cx="15.5" cy="7" r="2.5" />
      <path d="M14.5 12.2c1.7-.3 3.3.2 4.4 1.3M18.5 15.5v6M15.5 18.5h6" />
    </>
  ),
  'create-personal': (
    <>
      <path d={bubble} />
      <path d="M12 7.5v6M9 10.5h6" />
    </>
  ),
  crop: <path d="M7 3v13a1 1 0 0 0 1 1h13M3 7h13a1 1 0 0 1 1 1v13" />,
  delete: (
    <path d="M4 7h16M9 7V4.5h6V7M6 7l1 12.5A1.5 1.5 0 0 0 8.5 21h7a1.5 1.5 0 0 0 1.5-1.5L18 7M10 11v6M14 11v6" />
  ),
  'double-check': <path d="M1.5 12.5l4.5 4.5 9.5-9.5M11.5 16.5l.5.5 9.5-9.5" />,
  edit: <path d="M4 20h4L19 9a2.8 2.8 0 0 0-4-4L4 16zM13.5 6.5l4 4" />,
  email: (
    <>
      <rect x="3" y="5" width="18" height="14" rx="2" />
      <path d="M3.5 6.5L12 13l8.5-6.5" />
    </>
  ),
  emoji: (
    <>
      <circle cx="12" cy="12" r="8.5" />
      <path d="M8.5 14.5a4.2 4.2 0 0 0 7 0" />
      <circle cx="9" cy="10" r="1" fill="currentColor" stroke="none" />
      <circle cx="15" cy="10" r="1" fill="currentColor" stroke="none" />
    </>
  ),
  error: (
    <>
      <circle cx="12" cy="12" r="8.5" />
      <path d="M12 7.5V13M12 16.4v.1" />
    </>
  ),
  'forward-black': <path d="M13 5l7.5 6.5L13 18v-4c-5 0-8 1.5-10 5 .5-5.5 3.5-9.5 10-10z" fill="currentColor" />,
  'full-screen': <path d="M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5" />,
  gallery: (
    <>
      <rect x="7" y="3" width="14" height="14" rx="2" />
      <path d="M3 7v11a3 3 0 0 0 3 3h11M7 14l3.5-3.5 2.5 2.5 2.5-2.5L21 15" />
    </>
  ),
  group: (
    <>
      <circle cx="12" cy="8" r="3" />
      <path d="M6.5 19c.5-3 2.7-4.5 5.5-4.5s5 1.5 5.5 4.5" />
      <circle cx="5" cy="9.5" r="2" />
      <circle cx="19" cy="9.5" r="2" />
      <path d="M2 17c.3-1.8 1.3-2.8 3-3M22 17c-.3-1.8-1.3-2.8-3-3" />
    </>
  ),
  'group-chat': (
    <>
      <path d={bubble} />
      <circle cx="9.8" cy="9" r="1.6" />
      <circle cx="14.4" cy="9" r="1.6" />
      <path d="M7.5 14c.5-1.3 1.3-2 2.3-2s1.8.7 2.3 2M12.3 13.8c.4-1.1 1.1-1.7 2.1-1.7s1.7.6 2.1 1.7" />
    </>
  ),
  keyboard: (
    <>
      <rect x="2.5" y="6" width="19" height="12" rx="2" />
      <path d="M6 10h.01M9 10h.01M12 10h.01M15 10h.01M18 10h.01M7.5 14h9" />
    </>
  ),
  lock: (
    <>
      <rect x="5" y="10.5" width="14" height="10" rx="2" />
      <path d="M8 10.5v-3a4 4 0 0 1 8 0v3M12 14.5v2" />
    </>
  ),
  logout: <path d="M14 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h8M10 12h11M17 8l4 4-4 4" />,
  makePhoto: (
    <>
      <path d={camera} />
      <circle cx="12" cy="13" r="3.5" />
      <circle cx="12" cy="13" r="1.3" fill="currentColor" stroke="none" />
    </>
  ),
  melody: (
    <>
      <path d="M9 18V5l11-2v13" />
      <circle cx="6.5" cy="18" r="2.5" />
      <circle cx="17.5" cy="16" r="2.5" />
    </>
  ),
  messages: (
    <path d="M3 5.5A1.5 1.5 0 0 1 4.5 4h10A1.5 1.5 0 0 1 16 5.5v6a1.5 1.5 0 0 1-1.5 1.5H8l-5 3.5zM19 8h.5A1.5 1.5 0 0 1 21 9.5V20l-3.5-3H10a1.5 1.5 0 0 1-1.5-1.5V16" />
  ),
  microphone: mic,
  'microphone-off': (
    <>
      {mic}
      {slash}
    </>
  ),
  minimize: <path d="M6 18h12" />,
  more: (
    <>
      <circle cx="12" cy="5.5" r="1.7" fill="currentColor" stroke="none" />
      <circle cx="12" cy="12" r="1.7" fill="currentColor" stroke="none" />
      <circle cx="12" cy="18.5" r="1.7" fill="currentColor" stroke="none" />
    </>
  ),
  mute: <path d={`${speaker}M16 9.5l5 5M21 9.5l-5 5`} />,
  'new-message': (
    <path d="M20 13v5a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h5M10 14h3l7.5-7.5a2.1 2.1 0 0 0-3-3L10 11z" />
  ),
  'not-authorized': (
    <>
      {person}
      <circle cx="18" cy="16.5" r="3.5" />
      <path d="M15.6 19l4.9-4.9" />
    </>
  ),
  'not-full-screen': <path d="M9 4v5H4M20 9h-5V4M15 20v-5h5M4 15h5v5" />,
  notifications: <path d={`${bell}M10 20.5a2 2 0 0 0 4 0`} />,
  'notifications-off': (
    <>
      <path d={`${bell}M10 20.5a2 2 0 0 0 4 0`} />
      {slash}
    </>
  ),
  'personal-acc': (
    <>
      <circle cx="12" cy="12" r="8.5" />
      <circle cx="12" cy="10" r="3" />
      <path d="M6.6 18c1.2-2 3.1-3 5.4-3s4.2 1 5.4 3" />
    </>
  ),
  phone: (
    <>
      <rect x="6" y="2.5" width="12" height="19" rx="2.5" />
      <path d="M10.5 18.5h3" />
    </>
  ),
  pin: <path d="M9 4h6l-1 6 3 3v1.5H7V13l3-3zM12 14.5V21" />,
  portfolio: (
    <>
      {briefcase}
      <path d="M3 12.5h18" />
    </>
  ),
  'privacy-policy': <path d="M12 3l7.5 3v5.5c0 4.5-3.2 8.2-7.5 9.5-4.3-1.3-7.5-5-7.5-9.5V6zM9 12l2.2 2.2L15.5 10" />,
  profile: (
    <>
      <circle cx="12" cy="8" r="4" />
      <path d="M4.5 20.5c.8-4 3.8-6.3 7.5-6.3s6.7 2.3 7.5 6.3" />
    </>
  ),
  redirect: <path d="M15 4l5 5-5 5M20 9H10a6 6 0 0 0-6 6v4" />,
  reload: <path d="M19.5 11a7.5 7.5 0 1 0-2.2 5.3M19.5 4.5V11H13" />,
  reply: <path d="M9 5L3 11l6 6M3 11h10a8 8 0 0 1 8 8" />,
  'reply-black': <path d="M11 5L3.5 11.5 11 18v-4c5 0 8 1.5 10 5-.5-5.5-3.5-9.5-10-10z" fill="currentColor" />,
  'rotate-img': (
    <>
      <rect x="3.5" y="10" width="10" height="10" rx="1.5" />
      <path d="M11 4h3a5.5 5.5 0 0 1 5.5 5.5V12M17 9.5l2.5 2.5 2.5-2.5M13 2l-2 2 2 2" />
    </>
  ),
  save: <path d="M12 4v11M7 10.5l5 5 5-5M5 20h14" />,
  search: (
    <>
      <circle cx="11" cy="11" r="6.5" />
      <path d="M16 16l4.5 4.5" />
    </>
  ),
  'select-file': (
    <path d="M3 7.5A2.5 2.5 0 0 1 5.5 5H9l2 2.5h7.5A2.5 2.5 0 0 1 21 10v7.5a2.5 2.5 0 0 1-2.5 2.5h-13A2.5 2.5 0 0 1 3 17.5z" />
  ),
  send: <path d="M21 3L10.5 13.5M21 3l-6.5 18-4-7.5-7.5-4z" />,
  settings: (
    <>
      <path d={gearPath(12, 12, 9.5, 7, 8)} />
      <circle cx="12" cy="12" r="3" />
    </>
  ),
  support: (
    <>
      <path d="M4 14v-2a8 8 0 0 1 16 0v2" />
      <rect x="3" y="13" width="4" height="6" rx="1.5" />
      <rect x="17" y="13" width="4" height="6" rx="1.5" />
      <path d="M19 19c0 1.5-1.5 2.5-4 2.5h-2" />
    </>
  ),
  swap: <path d="M7 4L3 8l4 4M3 8h14M17 12l4 4-4 4M21 16H7" />,
  tasks: <path d="M4 6l1.5 1.5L8 5M4 12l1.5 1.5L8 11M4 18l1.5 1.5L8 17M11 6.5h9M11 12.5h9M11 18.5h9" />,
  unmute: <path d={`${speaker}M16 9a4 4 0 0 1 0 6M18.5 6.5a7.5 7.5 0 0 1 0 11`} />,
  upload: <path d="M12 16V4M7 8.5l5-5 5 5M5 20h14" />,
  videocam: (
    <g fill="currentColor">{videocam}</g>
  ),
  'videocam-outlined': videocam,
  'videocam-pulse': <g fill="currentColor">{videocam}</g>,
  'volume-off': (
    <>
      <path d={speaker} />
      <path d="M15.5 9.5a3.5 3.5 0 0 1 .5 4.5" />
      {slash}
    </>
  ),
  'work-acc': (
    <>
      {briefcase}
      <path d="M3 12.5h7M14 12.5h7" />
      <rect x="10" y="11" width="4" height="3.5" rx="1" />
    </>
  ),
} satisfies Record<string, ReactNode>;

export type BaseIconsVariants = keyof typeof baseIcons;
export const baseIconNames = Object.keys(baseIcons) as BaseIconsVariants[];
