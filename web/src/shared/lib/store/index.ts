export { useZustand, readStoredObject } from './use-zustand';
export type { UseZustandTypes } from './use-zustand';
export { useCreateSelectors } from './use-create-selectors';
