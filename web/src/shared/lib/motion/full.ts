// Unit tests take the whole engine at once: their components render without the app's root, where
// the engine's features are loaded.
export { AnimatePresence, LazyMotion, motion } from 'framer-motion';
export type { HTMLMotionProps, MotionProps } from 'framer-motion';
export { loadMotionEngine } from './index';
