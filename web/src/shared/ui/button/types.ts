export type { ButtonProps, ButtonCircleProps, ButtonVariants } from './index';
