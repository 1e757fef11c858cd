export type { WebCameraPhotoProps } from './index';
