export { viewerStore } from './model/store';
export type { ViewerStoreTypes } from './model/store';
export { viewerApi, viewerKeys } from './model/api';
export { viewerProxy } from './lib/proxy';
export { viewerAccess } from './lib/access';
export { isTokens, cleanStoredViewer } from './model/stored';
export type {
  Viewer,
  ViewerProxy,
  ViewerDerived,
  Session,
  Tokens,
  ProfileAnswer,
  ViewerCompany,
  EditProfileBody,
} from './model/types';
