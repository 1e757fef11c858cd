import type { QueryClient } from '@tanstack/react-query';
import type { NavigateFunction } from 'react-router';
import type { FrameListener } from '@/shared/hooks/use-web-socket';
import { messageGateway } from '@/entities/message';
import { chatGateway } from '@/entities/chat';
import { userGateway } from '@/entities/user';
import { callGateway } from '@/entities/call';

/**
 * The page's one socket listener: each frame goes to the message, chat, user and call handlers,
 * in that order. A handler that throws stops that frame only (the socket logs it and goes on).
 */
export function createSocketDispatcher(queryClient: QueryClient, navigate: NavigateFunction): FrameListener {
  return (frame) => {
    messageGateway(frame, queryClient);
    chatGateway(frame, queryClient, navigate);
    userGateway(frame, queryClient);
    callGateway(frame, queryClient);
  };
}
