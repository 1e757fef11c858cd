import { useMutation } from '@tanstack/react-query';
import { axiosClient } from '@/shared/lib/axios-client';
import { useWebSocket } from '@/shared/hooks/use-web-socket';
import type { CallResponseFrame, CreateCallBody, JoinedCallFrame, LeftCallFrame } from './types';

type Send = (event: string, data?: unknown) => void;

export class CallApi {
  private readonly pathPrefix = '/api/v2/chats';

  constructor(private readonly send: Send) {}

  /** Creates the call; the answer's `data.id` is the call id. No cache entry depends on it. */
  createCall = async ({ chatId, roomId, usersIds }: { chatId: number; roomId: string; usersIds: number[] }): Promise<number> => {
    const body: CreateCallBody = { tolvek_video_room: roomId, chatId, targets_user_id: usersIds };
    const res = await axiosClient.post<{ data: { id: number } }>(`${this.pathPrefix}/${chatId}/call`, body);
    const id = Number(res.data?.data?.id);
    if (!Number.isFinite(id) || id <= 0) throw new Error('the backend gave no call id');
    return id;
  };

  sendCallResponse = (data: CallResponseFrame) => this.send('CallResponse', data);
  sendLeftCall = (data: LeftCallFrame) => this.send('LeftCall', data);
  sendJoinCall = (data: JoinedCallFrame) => this.send('JoinedCall', data);

  handleCreateCall = () => useMutation({ mutationFn: this.createCall });
  handleCallResponse = () => ({ mutate: this.sendCallResponse });
  handleLeftCall = () => ({ mutate: this.sendLeftCall });
  handleJoinCall = () => ({ mutate: this.sendJoinCall });
}

export const callApi = new CallApi((event, data) => useWebSocket().sendMessage(event, data));
