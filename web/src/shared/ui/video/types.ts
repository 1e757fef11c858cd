export type { VideoProps, VideoListProps, VideoCardProps } from './index';
export type { VideoPlayerWithControlsProps } from './controls';
