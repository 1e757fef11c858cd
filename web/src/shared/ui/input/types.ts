export type { UseInputOptions, UseReturnedType } from './use-input';
export type { InputProps } from './input';
export type { PhoneProps } from './phone';
export type { TextareaProps } from './textarea';
export type { OnlyType } from './filters';
