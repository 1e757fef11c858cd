import BaseModal from './modal';
import { useModal } from './use-modal';
import { useConfirm } from './use-confirm';
import { Confirm } from './confirm';

const Modal = Object.assign(BaseModal, { use: useModal, useConfirm, Confirm });

export default Modal;
