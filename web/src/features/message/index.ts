export { MessageList } from './message-list';
export { FilesToSendModal } from './files-to-send';
export { MessageInput } from './message-input';
export { MessageMenu } from './message-menu';
