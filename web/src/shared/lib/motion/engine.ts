// Everything the app's animations use: tweens, exits, gestures and layout.
import { domMax } from 'framer-motion';

export default domMax;
