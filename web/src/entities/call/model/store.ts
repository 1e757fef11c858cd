import { useZustand, type UseZustandTypes } from '@/shared/lib/store';
import type { CallResponseRecord, CreateCall, Meet } from './types';

type Store = {
  createCall: CreateCall | null;
  incomingCall: Meet | null;
  responses: CallResponseRecord[];
  socketReady: boolean | null;
};

// One per window and never persisted: each call window learns its call from its address.
export const callStore = useZustand<Store>({
  keys: ['createCall', 'incomingCall', 'responses', 'socketReady'],
  default: { responses: [] },
});

export type CallStoreTypes = UseZustandTypes.StoreTypes<Store>;
