/** A call as the client tracks it: in the call store and, as JSON, in a call window's address. */
export type Meet = {
  roomId: string;
  chatId: number;
  callId?: number;
  avatar: string;
  name: string;
  initiatorId: number;
  users_ids: number[];
  type?: 'in' | 'out';
};

export type CreateCall = Meet & { isGroup: boolean };

export type Responses = 'accepted' | 'reject' | 'timeout';

export type CallResponseRecord = { callId: number; response: Responses };

export type CallResponseFrame = {
  call_id: number;
  chat_id: number;
  room_id: string;
  to_user_id: number;
  from_user_id: number;
  response: Responses;
};

export type LeftCallFrame = { call_id: number; chat_id: number; room_id?: string };
export type JoinedCallFrame = { call_id: number; chat_id: number };

export type CreateCallBody = { tolvek_video_room: string; chatId: number; targets_user_id: number[] };
