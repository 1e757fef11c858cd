export { MessageList } from './message-list';
export { FilesToSendModal } from './files-to-send';
export { ForwardMessagesModal, forwardTargetPath } from './forward-messages-modal';
export type { ForwardMessagesModalProps } from './forward-messages-modal';
export { SearchMessages } from './search-messages';
export { MessageInput } from './message-input';
export { MessageMenu } from './message-menu';
