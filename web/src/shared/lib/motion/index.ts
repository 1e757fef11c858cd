import { loadOnce } from '@/shared/lib/helpers/load-once';

// Animated elements through this module: the animation engine is a script of its own, fetched while
// the first screen is drawn. Until it is there an element shows as it starts (or, with
// `initial={false}`, as it ends) and simply does not move yet.
export { AnimatePresence, LazyMotion, m as motion } from 'framer-motion';
export type { HTMLMotionProps, MotionProps } from 'framer-motion';

/** The engine's features; the first call starts fetching them. */
export const loadMotionEngine = loadOnce(() => import('./engine').then((m) => m.default));
