import { useEffect, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { useWindowSize } from 'react-use';
import { checkUpdate, hostIsRunning } from '@/shared/lib/host';
import type { Viewer, ViewerProxy } from '@/entities/viewer';

export const MIN_WIDTH = 450;
export const MIN_HEIGHT = 470;

/** Call windows run the same start-up; the main window's take-overs leave them alone. */
export const isCallWindow = (pathname: string) => pathname === '/call' || pathname.startsWith('/call/');

/** The router's navigate changes with every location; gates react only to their own inputs. */
function useLatestRouter() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const ref = useRef({ navigate, pathname });
  ref.current = { navigate, pathname };
  return ref;
}

/** Too small a window shows the size warning; growing again goes back to where it was. */
export function useSizeGate(signedIn: boolean) {
  const { width, height } = useWindowSize();
  const router = useLatestRouter();
  useEffect(() => {
    const { navigate, pathname } = router.current;
    if (!signedIn) return;
    if (width < MIN_WIDTH || height < MIN_HEIGHT) navigate('/warning/size');
    else if (pathname === '/warning/size') navigate(-1);
  }, [width, height, signedIn, router]);
}

/** Once per page load, inside the host and online: a newer version opens the update page. */
export function useUpdateGate(signedIn: boolean, online: boolean) {
  const router = useLatestRouter();
  const atMount = useRef({ signedIn, online });
  useEffect(() => {
    const { signedIn: s, online: o } = atMount.current;
    if (!hostIsRunning() || !o || !s || isCallWindow(router.current.pathname)) return;
    checkUpdate()
      .then((result) => {
        if (result.shouldUpdate) router.current.navigate('/update');
      })
      .catch(() => {
        /* a failed check leaves the window where it is */
      });
  }, []);
}

/** A viewer without a nickname fills the profile first. */
export function useProfileGate(signedIn: boolean, viewer: Viewer | ViewerProxy | null) {
  const router = useLatestRouter();
  useEffect(() => {
    const { navigate, pathname } = router.current;
    if (!signedIn || !viewer || isCallWindow(pathname)) return;
    if (!viewer.nickname) navigate('/filling_profile');
    else if (pathname === '/warning/server' || pathname === '/filling_profile') navigate('/chats');
  }, [viewer, signedIn, router]);
}
