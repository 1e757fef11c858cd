export { MessageList } from './message-list';
export { FilesToSendModal } from './files-to-send';
export { MessageMenu } from './message-menu';
