export { Navbar } from './navbar';
export { Network, NetworkView } from './network';
export { PhotoVideoSwiperModal, swiperActions } from './photo-video-swiper';
