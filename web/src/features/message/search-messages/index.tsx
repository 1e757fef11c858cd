import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useParams } from 'react-router';
import { SearchMessagesView, messageApi, messageKeys, messageService, messageStore, type Message, type MessageProxy } from '@/entities/message';
import { useWidthMediaQuery } from '@/shared/lib/theme';
import Input from '@/shared/ui/input';
import { PanelBoundary } from './panel-boundary';

// the found page is fetched once the list has taken the new starting page
const JUMP_REFETCH_DELAY = 100;
// one jump at a time in a window; it outlives the panel, which a narrow window closes at once
let jumpTimer: ReturnType<typeof setTimeout> | undefined;

const closePanel = () => messageStore.getState().visibleSearchMessages.set(false);

/** The search panel of the open chat; a fault in it stays in it. */
export function SearchMessages() {
  const { chat_id } = useParams();
  return (
    <PanelBoundary key={chat_id} close={closePanel}>
      <SearchPanel />
    </PanelBoundary>
  );
}

/** Results for the typed text, and a jump to the one clicked. */
function SearchPanel() {
  const { chat_id } = useParams();
  const chatId = Number(chat_id);
  const qc = useQueryClient();
  const wide = useWidthMediaQuery().from('xl');
  const searchInput = Input.use({});
  const search = messageApi.handleSearchMessages({ chatId, text: searchInput.value });

  const messages = useMemo(() => messageService.searchList(search.data), [search.data]);

  // each click jumps, also to a result clicked before, by an answer given after the click:
  // new messages since an earlier answer may have moved the result to another page
  const [lookup, setLookup] = useState<{ id: number; click: number; at: number } | null>(null);
  const order = messageApi.handleGetMessageOrder({ chatId, messageId: lookup?.id });
  const handled = useRef(0);
  const wideRef = useRef(wide);
  wideRef.current = wide;

  useEffect(() => {
    const answer = order.data;
    if (!lookup || !answer?.in_page || Number(answer.id) !== lookup.id || handled.current === lookup.click) return;
    if (order.dataUpdatedAt < lookup.at) return;
    handled.current = lookup.click;
    const page = answer.in_page;
    const store = messageStore.getState();
    messageService.parkUnsettled(qc, chatId);
    store.initialPage.set(page);
    store.foundMessage.set(answer as Message);
    if (!wideRef.current) store.visibleSearchMessages.set(false);
    clearTimeout(jumpTimer);
    jumpTimer = setTimeout(() => void messageService.startAtPage(qc, chatId, page), JUMP_REFETCH_DELAY);
  }, [order.data, order.dataUpdatedAt, lookup, qc, chatId]);

  const clicks = useRef(0);
  const clickMessage = useCallback(
    (m: MessageProxy) => {
      const id = Number(m.id);
      setLookup({ id, click: ++clicks.current, at: Date.now() });
      void qc.invalidateQueries({ queryKey: messageKeys.order(chatId, id), exact: true });
    },
    [qc, chatId],
  );
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = search;
  const getNextPage = useCallback(() => {
    if (hasNextPage && !isFetchingNextPage) void fetchNextPage();
  }, [hasNextPage, isFetchingNextPage, fetchNextPage]);

  return (
    <SearchMessagesView
      messages={messages}
      searchInput={searchInput}
      close={closePanel}
      clickMessage={clickMessage}
      getNextPage={hasNextPage ? getNextPage : undefined}
      loading={search.isLoading}
    />
  );
}
