import { Avatar as BaseAvatar } from './avatar';
import { AvatarChange } from './change';

const Avatar = Object.assign(BaseAvatar, { Change: AvatarChange });

export default Avatar;
export { avatarColors, avatarGradient, avatarInitials } from './colors';
