import { useEffect, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { useWindowSize } from 'react-use';
import { checkUpdate, hostIsRunning } from '@/shared/lib/host';
import type { Viewer } from '@/app/lib/core';

export const MIN_WIDTH = 450;
export const MIN_HEIGHT = 470;

/** Call windows run the same start-up; the main window's take-overs leave them alone. */
export const isCallWindow = (pathname: string) => pathname === '/call' || pathname.startsWith('/call/');

/** Too small a window shows the size warning; growing again goes back to where it was. */
export function useSizeGate(signedIn: boolean) {
  const { width, height } = useWindowSize();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const path = useRef(pathname);
  path.current = pathname;
  useEffect(() => {
    if (!signedIn) return;
    if (width < MIN_WIDTH || height < MIN_HEIGHT) navigate('/warning/size');
    else if (path.current === '/warning/size') navigate(-1);
  }, [width, height, signedIn, navigate]);
}

/** Once per page load, inside the host and online: a newer version opens the update page. */
export function useUpdateGate(signedIn: boolean, online: boolean) {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const conditions = useRef({ signedIn, online, pathname });
  useEffect(() => {
    const { signedIn: s, online: o, pathname: p } = conditions.current;
    if (!hostIsRunning() || !o || !s || isCallWindow(p)) return;
    checkUpdate()
      .then((result) => {
        if (result.shouldUpdate) navigate('/update');
      })
      .catch(() => {
        /* a failed check leaves the window where it is */
      });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}

/** A viewer without a nickname fills the profile first. */
export function useProfileGate(signedIn: boolean, viewer: Viewer | null) {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const path = useRef(pathname);
  path.current = pathname;
  useEffect(() => {
    if (!signedIn || !viewer || isCallWindow(path.current)) return;
    if (!viewer.nickname) navigate('/filling_profile');
    else if (path.current === '/warning/server' || path.current === '/filling_profile') navigate('/chats');
  }, [viewer, signedIn, navigate]);
}
