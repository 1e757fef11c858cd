import { useCallback, useEffect, useRef } from 'react';
import { useChatsTabsAndLists, type ChatProxy } from '@/entities/chat';
import { ForwardMessagesModalView, messageStore } from '@/entities/message';
import { useRouter } from '@/shared/hooks/use-router';
import Modal from '@/shared/ui/modal';
import type { UseReturnedType } from '@/shared/ui/modal/types';
import styles from './forward-messages-modal.module.css';

export type ForwardMessagesModalProps = { modal: UseReturnedType<unknown> };

/** Where a picked chat opens: under "all" when the forward began there, else under the chat's own tab. */
export function forwardTargetPath(pathname: string, chat: Pick<ChatProxy, 'id' | 'is_personal' | 'company_id'>): string {
  const tab = pathname.includes('all') ? 'all' : chat.is_personal ? 'personal' : `company/${chat.company_id}`;
  return `/chats/${tab}/chat/${chat.id}`;
}

function Picker({ close, onPick }: { close: () => void; onPick: () => void }) {
  const { navigate, pathname } = useRouter();
  const tabsAndLists = useChatsTabsAndLists({ redirect: false });

  const clickOnChat = useCallback(
    (chat: ChatProxy) => {
      const { forwardMessages, openForwardMessageModal } = messageStore.getState();
      const forward = forwardMessages.value;
      if (forward) forwardMessages.set({ ...forward, toChatId: chat.id, redirect: true });
      onPick();
      close();
      openForwardMessageModal.set(false);
      navigate(forwardTargetPath(pathname, chat));
    },
    [close, onPick, navigate, pathname],
  );
  const back = useCallback(() => {
    messageStore.getState().forwardMessages.clear();
    close();
    messageStore.getState().openForwardMessageModal.set(false);
  }, [close]);

  return <ForwardMessagesModalView tabsAndLists={tabsAndLists} clickOnChat={clickOnChat} back={back} />;
}

/** The forward picker in its dialog; closing it before a chat is picked ends the forward. */
export function ForwardMessagesModal({ modal }: ForwardMessagesModalProps) {
  // a forward from the media viewer comes already marked for redirecting: only a pick counts
  const picked = useRef(false);
  useEffect(() => {
    if (modal.isOpen) picked.current = false;
  }, [modal.isOpen]);
  const onPick = useCallback(() => (picked.current = true), []);
  const onClose = useCallback(() => {
    const { forwardMessages, openForwardMessageModal } = messageStore.getState();
    if (!picked.current) forwardMessages.clear();
    openForwardMessageModal.set(false);
  }, []);

  return (
    <Modal {...modal} centered={false} closeIcon={false} onClose={onClose} className={styles.box}>
      {/* mounted only while open: the lists and the search start afresh each time */}
      {modal.isOpen && <Picker close={modal.close} onPick={onPick} />}
    </Modal>
  );
}
