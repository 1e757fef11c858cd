import { useCallback, useEffect, useRef, useState, type MouseEvent } from 'react';
import { Outlet } from 'react-router';
import { chatService } from '@/entities/chat';
import { useRouter } from '@/shared/hooks/use-router';
import { storage } from '@/shared/hooks/use-storage';
import { useWidthMediaQuery } from '@/shared/lib/theme';
import { Sidebar } from './sidebar';
import { listWidthAt, storedListWidth } from './width';
import styles from './chats-page.module.css';

/** The chats page: the resizable list on the left, the open chat, the bot or a prompt on the right. */
export default function ChatsPage() {
  const { pathname, lastPath, params } = useRouter();
  const narrow = useWidthMediaQuery().to('md');
  const botOpen = lastPath === 'chat_gpt';
  const chatOpen = !!params.chat_id && chatService.getOpenChatId(pathname) !== null;
  const somethingOpen = chatOpen || botOpen;

  const [width, setWidth] = useState(() => (narrow ? '100%' : storedListWidth()));
  // read again from storage whenever the window crosses the breakpoint
  useEffect(() => setWidth(narrow ? '100%' : storedListWidth()), [narrow]);

  const page = useRef<HTMLDivElement>(null);
  const [resizing, setResizing] = useState(false);
  useEffect(() => {
    if (!resizing) return;
    const stop = () => setResizing(false);
    window.addEventListener('mouseup', stop);
    return () => window.removeEventListener('mouseup', stop);
  }, [resizing]);

  const onMove = useCallback(
    (e: MouseEvent) => {
      if (!resizing || !page.current) return;
      const box = page.current.getBoundingClientRect();
      const next = listWidthAt(e.clientX, box.left, box.width);
      if (!next) return;
      setWidth(next);
      storage.set('chat_list_width', next);
    },
    [resizing],
  );

  const showList = !narrow || !somethingOpen;
  const showRight = !narrow || somethingOpen;

  return (
    <div
      ref={page}
      className={styles.page}
      data-resizing={resizing || undefined}
      onMouseMove={onMove}
      data-testid="chats-page"
    >
      {showList && (
        <aside className={styles.list} style={{ width, minWidth: narrow ? undefined : 375, maxWidth: narrow ? 'none' : undefined }} data-testid="chats-list-pane">
          <Sidebar />
          {!narrow && (
            <div
              className={styles.handle}
              role="separator"
              aria-orientation="vertical"
              aria-label="Ширина списка чатов"
              onMouseDown={(e) => {
                e.preventDefault();
                setResizing(true);
              }}
            />
          )}
        </aside>
      )}
      {showRight && (
        <div className={styles.right}>
          {somethingOpen ? <Outlet /> : <div className={styles.prompt}>Выберите чат, для начала диалога</div>}
        </div>
      )}
    </div>
  );
}
