import { startTransition, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { viewerApi } from '@/entities/viewer';
import { useRouter } from '@/shared/hooks/use-router';
import { useStorage } from '@/shared/hooks/use-storage';
import Input from '@/shared/ui/input';
import type { UseReturnedType as InputState } from '@/shared/ui/input/types';
import type { TabBarItem } from '@/shared/ui/tab-bar/types';
import { chatApi } from '../model/api';
import { chatProxy } from './proxy';
import { chatService } from './service';
import type { ChatProxy, ChatTabPayload, ChatsTypes } from '../model/types';

export type ChatTab = TabBarItem<ChatTabPayload>;

export type UseChatsTabsAndListsReturnType = {
  tabs: ChatTab[];
  activeTab: ChatTab | null;
  setActiveTab: (tab: ChatTab) => void;
  activeList: ChatProxy[];
  getNextPage: () => void;
  searchInput: InputState;
  /** The text searched for: the field's text once typing pauses, empty at once when it is emptied. */
  searchText: string;
  /** The chats found for `searchText`. */
  foundChats: ChatProxy[];
  /** The active list's first page is still on its way. */
  isLoading: boolean;
  hasNextPage: boolean;
  isFetchingNextPage: boolean;
  /** The search for the current text is still on its way. */
  isSearching: boolean;
};

type CompanyLike = { id: number; name?: string | null };

const storedTab = (payload: ChatTabPayload) =>
  payload.type === 'company' ? `company/${payload.companyId}` : payload.type;

const routePath = (payload: ChatTabPayload) => `/chats/${storedTab(payload)}`;

/** How long the search text must stay unchanged before it is searched for. */
export const SEARCH_PAUSE_MS = 150;

/**
 * The search text to look for: the typed text once typing pauses, so each key paints at once and
 * a word typed in one go asks the server once; an emptied field gives the list back at once.
 */
export function useSettledSearch(text: string, pause = SEARCH_PAUSE_MS): string {
  const [settled, setSettled] = useState(text);
  useEffect(() => {
    if (!text) {
      setSettled('');
      return undefined;
    }
    const timer = setTimeout(() => startTransition(() => setSettled(text)), pause);
    return () => clearTimeout(timer);
  }, [text, pause]);
  return text ? settled : '';
}

/** The tabs and lists of the chats page (with redirect) and of the forward picker (without). */
export function useChatsTabsAndLists({ redirect = true }: { redirect?: boolean } = {}): UseChatsTabsAndListsReturnType {
  const { navigate, pathname, params } = useRouter();
  const storage = useStorage();
  const { data: profile } = viewerApi.handleGetViewer();
  const companies = (profile?.companies ?? []) as CompanyLike[];
  const companiesKey = JSON.stringify(companies.map((c) => [c.id, c.name ?? '']));

  // without redirect the hook keeps the tab; with it the route decides, except right after a press:
  // the route follows in a transition the page may take a while to render, and until it has
  // moved the pressed tab is shown, with its cached list, at once
  const [keptTab, setActive] = useState<ChatTab | null>(null);
  const [pressed, setPressed] = useState<{ id: number; from: string } | null>(null);
  const pathnameRef = useRef(pathname);
  pathnameRef.current = pathname;
  const setActiveTabRef = useRef<(tab: ChatTab) => void>(() => undefined);

  const tabs = useMemo<ChatTab[]>(() => {
    const list: ChatTab[] = [];
    const add = (title: string, payload: ChatTabPayload) => {
      const tab: ChatTab = { id: list.length, title, payload, callback: () => setActiveTabRef.current(tab) };
      list.push(tab);
    };
    add('Все', { type: 'all' });
    add('Личные', { type: 'personal' });
    for (const c of companies) add(c.name ?? '', { type: 'company', companyId: c.id });
    return list;
    // rebuilt only when the viewer's companies change
  }, [companiesKey]);

  const routeCompanyId = params.company_id;
  const routeTab = useMemo(() => {
    if (!redirect) return null;
    if (pathname.includes('all')) return tabs[0];
    if (pathname.includes('personal')) return tabs[1];
    if (pathname.includes('company'))
      return tabs.find((t) => t.payload?.type === 'company' && String(t.payload.companyId) === routeCompanyId) ?? tabs[2] ?? null;
    return null;
  }, [redirect, pathname, routeCompanyId, tabs]);
  const pressedTab = pressed && pressed.from === pathname ? tabs.find((t) => t.id === pressed.id) : undefined;
  // without redirect "Все" is active from the first frame, not a frame later (it would fade in)
  const activeTab = redirect ? (pressedTab ?? routeTab ?? keptTab) : (keptTab ?? tabs[0]);

  const all = chatApi.handleGetAllChats();
  const personal = chatApi.handleGetPersonalChats();
  const company = chatApi.handleGetCompanyChats({ companyId: activeTab?.payload?.companyId });

  const allList = useMemo(() => chatService.getUpdatedChatsList(all.data) ?? [], [all.data]);
  const personalList = useMemo(() => chatService.getUpdatedChatsList(personal.data) ?? [], [personal.data]);
  const companyList = useMemo(() => chatService.getUpdatedChatsList(company.data) ?? [], [company.data]);

  // chosen by the tab's list, never its title: a company may well be called "Все" or "Личные"
  const activeList = useMemo(() => {
    const type = activeTab?.payload?.type;
    if (type === 'personal') return personalList;
    if (type === 'company') return companyList;
    if (type === 'all') return allList;
    return [];
  }, [activeTab, allList, personalList, companyList]);

  const setActiveTab = useCallback(
    (tab: ChatTab) => {
      if (redirect) setPressed({ id: tab.id, from: pathnameRef.current });
      setActive(tab);
      if (!tab.payload) return;
      storage.set('active_chats_tab', storedTab(tab.payload));
      if (redirect) navigate(routePath(tab.payload));
    },
    [navigate, redirect, storage],
  );
  setActiveTabRef.current = setActiveTab;

  // Without redirect: while nothing or "Все" is active, the all list keeps "Все" active.
  useEffect(() => {
    if (redirect) return;
    if (!activeTab || activeTab.id === 0) setActive(tabs[0]);
  }, [redirect, allList, tabs]);

  const kind: ChatsTypes = activeTab?.payload?.type ?? 'all';
  const activeQuery = kind === 'personal' ? personal : kind === 'company' ? company : all;
  const getNextPage = useCallback(() => {
    if (activeQuery.hasNextPage && !activeQuery.isFetchingNextPage) void activeQuery.fetchNextPage();
  }, [activeQuery]);

  const searchInput = Input.use({});
  const pattern = useSettledSearch(searchInput.value);
  const found = chatApi.handleSearchChat({
    pattern,
    type: kind,
    companyId: activeTab?.payload?.companyId,
  });
  const foundChats = useMemo(() => (pattern ? (found.data ?? []).map((c) => chatProxy(c)!) : []), [found.data, pattern]);

  return {
    tabs,
    activeTab,
    setActiveTab,
    activeList,
    getNextPage,
    searchInput,
    searchText: pattern,
    foundChats,
    isLoading: activeQuery.isLoading,
    hasNextPage: !!activeQuery.hasNextPage,
    isFetchingNextPage: activeQuery.isFetchingNextPage,
    isSearching: !!pattern && found.isFetching,
  };
}
