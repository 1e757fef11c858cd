export type { UseReturnedType, ScrollPosition } from './use-modal';
export type { UseConfirmReturnedType, ConfirmTexts } from './use-confirm';
export type { ModalProps } from './modal';
export type { ConfirmProps } from './confirm';
