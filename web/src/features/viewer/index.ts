export { ViewerProfile } from './viewer-profile';
export { ProfileSettings } from './profile-settings';
export { useImagePicker } from './lib/use-image-picker';
export { failureText } from './lib/errors';
export { birthError, birthSeconds, storedBirthValue, todayValue } from './lib/birth';
