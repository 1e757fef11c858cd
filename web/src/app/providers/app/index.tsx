import { useEffect, useRef, type ReactNode } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useLocation, useNavigate, type NavigateFunction } from 'react-router';
import { onMessage } from '@/shared/hooks/use-web-socket';
import { createSocketDispatcher } from '@/app/socket/dispatch';
import { chatActions, chatService, chatStore } from '@/entities/chat';
import { PhotoVideoSwiperModal } from '@/features/app';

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

  return (
    <>
      <PhotoVideoSwiperModal />
      {children}
    </>
  );
}
