export { callGateway } from './model/gateway';
export { callStore } from './model/store';
export type { CallStoreTypes } from './model/store';
export type { Meet, CreateCall, Responses } from './model/types';
export { useCall, openCreateMeet } from './lib/use-call';
export type { CallableChat } from './lib/use-call';
