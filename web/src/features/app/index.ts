export { Navbar } from './navbar';
export { Network, NetworkView } from './network';
export { PhotoVideoSwiperModal } from './photo-video-swiper';
