/** A call as this window tracks it. */
export type Meet = {
  roomId: string;
  chatId: number;
  callId?: number;
  avatar: string;
  name: string;
  initiatorId: number | null;
  users_ids: number[];
  type?: 'in' | 'out';
};

export type CreateCall = Meet & { isGroup: boolean };

export type Responses = 'accepted' | 'reject' | 'timeout';
