import { Navigate, type RouteObject } from 'react-router';
import { MainLayout } from '@/pages/main/layout';
import { ContactProfile, EmployeeProfile } from '@/pages/main/contacts/profiles';
import { AppSettings, InfoSettings, Main, Policy, Support } from '@/pages/main/profile/panes';
import { UpdateAppPage } from '@/pages/update';
import { lazyPage } from './lazy-page';

// Seven pages come in chunks of their own, fetched the first time they are shown; the open chat, the
// bot and the chat dialogs in one more, which the chat list is drawn without.
const chats = () => import('@/pages/main/chats');
const panes = () => import('@/pages/main/chats/panes');
const contacts = () => import('@/pages/main/contacts');
const profile = () => import('@/pages/main/profile');
const tasks = () => import('@/pages/main/tasks');
const call = () => import('@/pages/call');
const filling = () => import('@/pages/initial-filling-profile');
const warning = () => import('@/pages/warning');

const ChatsPage = lazyPage(chats);
const ChatPane = lazyPage(() => panes().then((m) => ({ default: m.ChatPane })));
const MessagesList = lazyPage(() => panes().then((m) => ({ default: m.MessagesList })));
const ChatGpt = lazyPage(() => panes().then((m) => ({ default: m.ChatGpt })));
const ChatDialogs = lazyPage(() => panes().then((m) => ({ default: m.ChatDialogs })));
const chatPanes = [ChatPane, MessagesList, ChatGpt, ChatDialogs];
const ContactsPage = lazyPage(contacts);
const ProfilePage = lazyPage(profile);
const TasksPage = lazyPage(tasks);
const CallPage = lazyPage(call);
const CallRoom = lazyPage(() => call().then((m) => ({ default: m.CallRoom })));
const PreJoin = lazyPage(() => call().then((m) => ({ default: m.PreJoin })));
const FillingProfilePage = lazyPage(filling);
const Step1 = lazyPage(() => filling().then((m) => ({ default: m.InitialFillingProfileStep1 })));
const Step2 = lazyPage(() => filling().then((m) => ({ default: m.InitialFillingProfileStep2 })));
const Step3 = lazyPage(() => filling().then((m) => ({ default: m.InitialFillingProfileStep3 })));
const WarningPage = lazyPage(warning);
const SizeWarningPage = lazyPage(() => warning().then((m) => ({ default: m.SizeWarningPage })));
const ServerWarningPage = lazyPage(() => warning().then((m) => ({ default: m.ServerWarningPage })));

/** The code a section needs before it can show, by the first segment of the path. */
const sectionPages: Record<string, Array<{ preload(): Promise<void> }>> = {
  chats: [ChatsPage, ...chatPanes],
  contacts: [ContactsPage],
  profile: [ProfilePage],
  tasks: [TasksPage],
  call: [CallPage, CallRoom, PreJoin],
  filling_profile: [FillingProfilePage, Step1, Step2, Step3],
  warning: [WarningPage, SizeWarningPage, ServerWarningPage],
};

export const sectionOf = (pathname: string) => pathname.split('/')[1] ?? '';

/** Fetches the open chat's code; started in idle time after the first paint, at once when the start shows a chat. */
export const preloadChatPanes = (): Promise<unknown> => Promise.all(chatPanes.map((p) => p.preload()));

/** True when the address shows more of the chats page than its list: a chat, the bot or a dialog. */
export const showsChatPanes = (pathname: string, search = '') =>
  sectionOf(pathname) === 'chats' && (/\/chat(_gpt)?(\/|$)/.test(pathname) || new URLSearchParams(search).has('dialog'));

/** Resolves once the section of `pathname` can render without waiting for code. */
export function preloadSection(pathname: string): Promise<unknown> {
  return Promise.all((sectionPages[sectionOf(pathname)] ?? []).map((p) => p.preload()));
}

const chatChildren: RouteObject[] = [
  { path: 'chat', element: <ChatPane />, children: [{ path: ':chat_id', element: <MessagesList /> }] },
  { path: 'chat_gpt', element: <ChatGpt /> },
];

const contactChildren: RouteObject[] = [
  { path: 'contact/:contact_id/user/:user_id', element: <ContactProfile /> },
  { path: 'department/:department_id/employee/:employee_id', element: <EmployeeProfile /> },
];

/** The contacts section: personal contacts and each company's directory, with a profile below. */
export const contactsPageRouters: RouteObject[] = [
  ...['/contacts/personal', '/contacts/company/:company_id'].map((path) => ({
    path,
    element: <ContactsPage />,
    children: contactChildren,
  })),
  { path: '/contacts', element: <Navigate to="/contacts/personal" replace /> },
];

/** The viewer's profile with its panes. */
export const profilePageRouters: RouteObject[] = [
  {
    path: '/profile',
    element: <ProfilePage />,
    children: [
      { index: true, element: <Main /> },
      { path: 'info_settings', element: <InfoSettings /> },
      { path: 'app_settings', element: <AppSettings /> },
      { path: 'policy', element: <Policy /> },
      { path: 'support', element: <Support /> },
    ],
  },
];

/** A call window's pages. */
export const callPageRouters: RouteObject[] = [
  {
    path: '/call',
    element: <CallPage />,
    children: [
      { path: 'room/:call_data', element: <CallRoom /> },
      { path: 'pre_join/:call_data', element: <PreJoin /> },
    ],
  },
];

/** The first-run profile filling, step by step. */
export const initialFillingProfilePageRouters: RouteObject[] = [
  {
    path: '/filling_profile',
    element: <FillingProfilePage />,
    children: [
      { index: true, element: <Step1 /> },
      { path: 'step1', element: <Step1 /> },
      { path: 'step2', element: <Step2 /> },
      { path: 'step3', element: <Step3 /> },
    ],
  },
];

const chatsPageRouters: RouteObject[] = [
  ...['/chats/all', '/chats/personal', '/chats/company/:company_id'].map((path) => ({
    path,
    element: (
      <>
        <ChatsPage />
        <ChatDialogs />
      </>
    ),
    children: chatChildren,
  })),
  { path: '/chats', element: <Navigate to="/chats/all" replace /> },
];

/** The whole table: the sections inside the main layout, then the pages shown without it. */
export const routes: RouteObject[] = [
  {
    path: '/',
    element: <MainLayout />,
    children: [...chatsPageRouters, ...contactsPageRouters, { path: '/tasks', element: <TasksPage /> }, ...profilePageRouters],
  },
  ...callPageRouters,
  ...initialFillingProfilePageRouters,
  {
    path: '/warning',
    element: <WarningPage />,
    children: [
      { path: 'size', element: <SizeWarningPage /> },
      { path: 'server', element: <ServerWarningPage /> },
    ],
  },
  { path: '/update', element: <UpdateAppPage /> },
  { path: '*', element: <Navigate to="/chats/all" replace /> },
];
