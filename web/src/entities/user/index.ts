export { userProxy } from './lib/proxy';
export type { User, UserProxy, UserRole } from './model/types';
