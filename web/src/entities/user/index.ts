export type {
  User,
  UserProxy,
  UserProxyDerived,
  UserCardActions,
  UserRole,
  UserUpdatedFrame,
  CheckExistsAnswer,
  CheckIdentifierAnswer,
} from './model/types';
export { userApi } from './model/api';
export { userGateway } from './model/gateway';
export { userProxy } from './lib/proxy';
export { NetworkStatuses, LAST_ACTIVE_UNKNOWN } from './lib/constants';
export { UserInfoView } from './ui/user-info-view';
export type { UserInfoViewTypes } from './ui/user-info-view';
