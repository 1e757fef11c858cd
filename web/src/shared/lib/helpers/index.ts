export { momentLocalZone, dateConverter } from './date';
export type { Timestamp } from './date';
export { secondsToHms, timeConverter, sizeConverter, getEnding, updatePhone, getUniqueArr } from './format';
export { getRandomString, getRandomInt } from './random';
export { getFormData, objectToFormData, returnKeysWithValue } from './form-data';
export { chunkString } from './text';
export { debounce } from './debounce';
export type { Debounced } from './debounce';
export { regex } from './regex';
