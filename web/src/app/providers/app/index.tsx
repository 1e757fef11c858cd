import { useEffect, useRef, type ReactNode } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useLocation, useNavigate } from 'react-router';
import { installSocketDispatch } from '@/app/lib/core';

/** The app provider: socket dispatch, the "/" redirect and the app-level dialogs. */
export function Provider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const navigateRef = useRef(navigate);
  navigateRef.current = navigate;

  useEffect(() => installSocketDispatch(queryClient, (to) => navigateRef.current(to)), [queryClient]);

  useEffect(() => {
    if (pathname === '/') navigate('/chats');
  }, [pathname, navigate]);

  return <>{children}</>;
}
