export { ContactsList } from './contacts-list';
export { ContactProfile } from './contact-profile';
export { AddContactModal } from './add-contact-modal';
export { ChangeNameContactModal } from './change-name-contact-modal';
export { usePrivateChat } from './private-chat';
