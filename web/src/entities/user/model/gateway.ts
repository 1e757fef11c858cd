import type { QueryClient } from '@tanstack/react-query';
import type { SocketFrame } from '@/shared/hooks/use-web-socket/connection';

// Placeholder until the user area handles its socket events; its owner replaces this file.
export function userGateway(_frame: SocketFrame, _queryClient?: QueryClient): void {}
