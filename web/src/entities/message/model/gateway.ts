import type { QueryClient } from '@tanstack/react-query';
import type { SocketFrame } from '@/shared/hooks/use-web-socket/connection';

// Placeholder until the message area handles its socket events; its owner replaces this file.
export function messageGateway(_frame: SocketFrame, _queryClient?: QueryClient): void {}
