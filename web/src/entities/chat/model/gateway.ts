import type { QueryClient } from '@tanstack/react-query';
import type { NavigateFunction } from 'react-router';
import type { SocketFrame } from '@/shared/hooks/use-web-socket/connection';

// Placeholder until the chat area handles its socket events; its owner replaces this file.
export function chatGateway(_frame: SocketFrame, _queryClient?: QueryClient, _navigate?: NavigateFunction): void {}
