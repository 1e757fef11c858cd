import type { QueryClient } from '@tanstack/react-query';
import type { SocketFrame } from '@/shared/hooks/use-web-socket';

// Placeholder until the call area handles its socket events; its owner replaces this file.
export function callGateway(_frame: SocketFrame, _queryClient?: QueryClient): void {}
