import { Outlet, useLocation } from 'react-router';
import { Navbar } from '@/features/app/navbar';
import { chatService } from '@/entities/chat';
import { useWindowSize } from '@/shared/hooks';
import { Audio, audioStore } from '@/shared/ui';
import styles from './layout.module.css';

/** The height the player bar takes at the bottom of the window. */
export const PLAYER_BAR_HEIGHT = 60;

/** True while the window's own bar shows a track: one with an address, and no chat open. */
function useGlobalBarShown() {
  const { pathname } = useLocation();
  const track = audioStore.use.currentlyPlaying().value;
  return !!track?.src && chatService.getOpenChatId(pathname) === null;
}

/** The frame of every signed-in screen: the navigation column and the routed page beside it. */
export function MainLayout() {
  const barShown = useGlobalBarShown();
  return (
    <div className={styles.layout} style={barShown ? { height: `calc(100vh - ${PLAYER_BAR_HEIGHT}px)` } : undefined} data-testid="main-layout">
      <Navbar />
      <main className={styles.outlet}>
        <Outlet />
      </main>
    </div>
  );
}

/** The window's player bar, at the bottom and as wide as the window, while no chat is open. */
export function GlobalPlayer() {
  const { width } = useWindowSize();
  return (
    <div className={styles.globalPlayer}>
      <Audio.Player sliderPosition="top" width={width} />
    </div>
  );
}
