import { useEffect, useRef, type ReactNode } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useLocation, useNavigate, type NavigateFunction } from 'react-router';
import { onMessage } from '@/shared/hooks/use-web-socket';
import { createSocketDispatcher } from '@/app/socket/dispatch';
import { chatActions, chatService, chatStore } from '@/entities/chat';
import { messageStore } from '@/entities/message';
import { ForwardMessagesModal } from '@/features/message';
import { PhotoVideoSwiperModal } from '@/features/app';
import Modal from '@/shared/ui/modal';

// The page has one socket listener for its whole life.
let dispatchInstalled = false;

/** The app provider: socket dispatch, the "/" redirect and the app-level dialogs. */
export function Provider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const navigateRef = useRef(navigate);
  navigateRef.current = navigate;

  useEffect(() => {
    if (dispatchInstalled) return;
    dispatchInstalled = true;
    const latestNavigate = ((...args: unknown[]) => (navigateRef.current as (...a: unknown[]) => unknown)(...args)) as NavigateFunction;
    onMessage(createSocketDispatcher(queryClient, latestNavigate));
  }, [queryClient]);

  // leaving a chat (or starting without one) ends the listening the message list asked for
  const openChatId = chatService.getOpenChatId(pathname);
  useEffect(() => {
    const { chatSubscription } = chatStore.getState();
    if (!openChatId && chatSubscription.value) chatActions.unsubscribe(chatSubscription.value);
    chatSubscription.set(null);
  }, [openChatId]);

  useEffect(() => {
    if (pathname === '/') navigate('/chats');
  }, [pathname, navigate]);

  // the forward picker follows its store flag both ways
  const forwardModal = Modal.use();
  const forwardOpen = !!messageStore.use.openForwardMessageModal().value;
  const { open: openForward, close: closeForward } = forwardModal;
  useEffect(() => {
    if (forwardOpen) openForward();
    else closeForward();
  }, [forwardOpen, openForward, closeForward]);

  return (
    <>
      <PhotoVideoSwiperModal />
      {children}
      <ForwardMessagesModal modal={forwardModal} />
    </>
  );
}
