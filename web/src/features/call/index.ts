export { CreateMeetModal } from './create-meet-modal';
