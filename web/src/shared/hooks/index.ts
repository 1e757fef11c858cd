// The shared hooks, and the ready-made hooks of the dependencies under their own names.
export { useStorage, storage } from './use-storage';
export type { StorageKeys } from './use-storage';
export { useEasyState } from './use-easy-state';
export type { EasyState, EasyStateRecipe } from './use-easy-state';
export { useArray } from './use-array';
export type { UseArray, UseArrayOptions } from './use-array';
export { useYup, yupSchemas } from './use-yup';
export { useRouter } from './use-router';
export type { RouterParams } from './use-router';
export { useThrottle } from './use-throttle';
export { useReverseTimer } from './use-reverse-timer';
export { useTimer } from './use-timer';
export { useStyles } from './use-styles';
export { useScroll, scrollHelpers } from './use-scroll';
export type { ScrollPosition } from './use-scroll';
export { useSize } from './use-size';
export { useWindowMouseClick } from './use-window-mouse-click';
export { useCallbackRef } from './use-callback-ref';
export { useAudioRecorder } from './use-audio-recorder';
export type { RecorderState } from './use-audio-recorder';
export { useWebSocket } from './use-web-socket';

export {
  useMount,
  useUnmount,
  useUpdateEffect,
  useFirstMountState,
  useInterval,
  useTimeout,
  useTimeoutFn,
  useDebounce,
  useCopyToClipboard,
  useNetworkState,
  useWindowSize,
  useMedia,
  useMediaDevices,
  usePrevious,
  useToggle,
  useClickAway,
  useEvent,
} from 'react-use';
export { useAudioPlayer, useAudioPlayerContext } from 'react-use-audio-player';
export { useInView } from 'react-intersection-observer';
export { useElementDimensions, useWindowDimensions, useDimensionsObserver } from 'react-screen-hooks';
