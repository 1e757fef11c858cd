/**
 * What the call page and the room's frame say to each other by postMessage, each side checking the other's
 * origin and window. Types only: the frame is a page of its own and shares no code with the application.
 */
export const FRAME_TAG = 'tolvekCallFrame';

/** The room's options, handed once the frame says it is there. */
export type RoomOptions = {
  domain: string;
  roomName: string;
  configOverwrite: Record<string, unknown>;
  interfaceConfigOverwrite: Record<string, unknown>;
  userInfo: { displayName: string; email: string };
};

/** The frame's external API commands the page may run. */
export type FrameCommandName = 'avatarUrl';

export type ToFrame = { type: 'open'; options: RoomOptions } | { type: 'command'; name: FrameCommandName; args: unknown[] };

/** "ready": the frame is there; "apiReady": the room is made; "loadFailed": the server's script never came. */
export type FromFrame = { type: 'ready' } | { type: 'apiReady' } | { type: 'readyToClose' } | { type: 'loadFailed' };

export type Tagged<T> = T & { [FRAME_TAG]: 1 };
