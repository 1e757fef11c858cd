export { Navbar } from './navbar';
export { Network, NetworkView } from './network';
