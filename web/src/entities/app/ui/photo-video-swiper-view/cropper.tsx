import { Cropper, type ReactCropperElement, type ReactCropperProps } from 'react-cropper';
import type { Ref } from 'react';
import 'cropperjs/dist/cropper.css';

// loaded only when a picture is first cropped, so the cropper stays out of the start-up bundle
export default function PictureCropper({ cropperRef, ...props }: ReactCropperProps & { cropperRef: Ref<ReactCropperElement> }) {
  return <Cropper ref={cropperRef} {...props} />;
}
