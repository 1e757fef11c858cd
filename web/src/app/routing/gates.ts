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

const SIZE_WARNING = '/warning/size';

/**
 * Too small a window shows the size warning; growing again goes back to where it was. The warning
 * is pushed once per visit and left once, however many sizes the window passes through on the way.
 */
export function useSizeGate(signedIn: boolean) {
  const { width, height } = useWindowSize();
  const router = useLatestRouter();
  const { pathname } = useLocation();
  const visit = useRef({ pushed: false, leaving: false });
  useEffect(() => {
    const v = visit.current;
    const { navigate } = router.current;
    // The address bar, not the rendered location: the router shows a change in a transition, so on a busy
    // machine a render can still show the page a push or a step back has already left, and judging by it
    // would step back twice.
    const here = window.location.pathname;
    // a step back is under way: act again once it has landed
    if (v.leaving) {
      if (here === SIZE_WARNING) return;
      v.leaving = false;
    }
    if (!signedIn) return;
    const small = width < MIN_WIDTH || height < MIN_HEIGHT;
    if (small) {
      if (!v.pushed && here !== SIZE_WARNING) {
        v.pushed = true;
        navigate(SIZE_WARNING);
      }
    } else if (v.pushed || here === SIZE_WARNING) {
      v.pushed = false;
      v.leaving = true;
      navigate(-1);
    }
  }, [width, height, signedIn, pathname, router]);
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
  // a viewer with a nickname is sent on from the filling's first step only when the page starts there:
  // once filling, the nickname her own first step saved must not throw her out of the steps after it
  const firstLook = useRef(true);
  useEffect(() => {
    const { navigate, pathname } = router.current;
    if (!signedIn || !viewer || isCallWindow(pathname)) return;
    if (!viewer.nickname) navigate('/filling_profile');
    else if (pathname === '/warning/server' || (pathname === '/filling_profile' && firstLook.current)) navigate('/chats');
    firstLook.current = false;
  }, [viewer, signedIn, router]);
}
