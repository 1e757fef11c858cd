import { useZustand, type UseZustandTypes } from '@/shared/lib/store';
import type { CreateCall, Meet, Responses } from './types';

type Store = {
  /** a call the viewer asks to start; the call provider acts on each new value */
  createCall: CreateCall | null;
  incomingCall: Meet | null;
  responses: { callId: number; response: Responses }[];
  socketReady: boolean | null;
};

export const callStore = useZustand<Store>({
  keys: ['createCall', 'incomingCall', 'responses', 'socketReady'],
  default: { responses: [] },
});

export type CallStoreTypes = UseZustandTypes.StoreTypes<Store>;
