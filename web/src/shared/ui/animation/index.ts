import type { MotionProps } from '@/shared/lib/motion';

type Preset = Pick<MotionProps, 'initial' | 'animate' | 'exit' | 'transition' | 'style'>;

export const animationVariants = {
  visibleHidden: {
    initial: { opacity: 0 },
    animate: { opacity: 1 },
    exit: { opacity: 0 },
    transition: { type: 'tween', duration: 0.2 },
  },
  autoHeight: {
    initial: { height: 0, opacity: 0 },
    animate: { height: 'auto', opacity: 1 },
    exit: { height: 0, opacity: 0 },
    transition: { type: 'tween' },
    style: { overflowY: 'hidden' },
  },
  autoWidth: {
    initial: { width: 0, opacity: 0 },
    animate: { width: 'auto', opacity: 1 },
    exit: { width: 0, opacity: 0 },
    transition: { type: 'tween' },
    style: { overflowX: 'hidden' },
  },
} satisfies Record<string, Preset>;

export type AnimationVariants = keyof typeof animationVariants;

/** The preset's settings with the caller's motion settings laid over them. */
export function presetProps(variant: AnimationVariants = 'visibleHidden', overrides: Partial<Preset> = {}): Preset {
  const preset: Preset = animationVariants[variant] ?? animationVariants.visibleHidden;
  return {
    initial: overrides.initial ?? preset.initial,
    animate: overrides.animate ?? preset.animate,
    exit: overrides.exit ?? preset.exit,
    transition: overrides.transition ?? preset.transition,
    style: { ...preset.style, ...overrides.style },
  };
}
