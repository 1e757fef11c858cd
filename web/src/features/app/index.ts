export { Navbar } from './navbar';
