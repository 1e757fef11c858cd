import { lazy } from 'react';
import { Navigate, type RouteObject } from 'react-router';
import { MainLayout } from '@/pages/main/layout';
import { ChatGpt, ChatPane, MessagesList } from '@/pages/main/chats/panes';
import { ContactProfile, EmployeeProfile } from '@/pages/main/contacts/profiles';
import { AppSettings, InfoSettings, Main, Policy, Support } from '@/pages/main/profile/panes';
import { UpdateAppPage } from '@/pages/update';

// Seven pages come in chunks of their own, fetched the first time they are shown.
const ChatsPage = lazy(() => import('@/pages/main/chats'));
const ContactsPage = lazy(() => import('@/pages/main/contacts'));
const ProfilePage = lazy(() => import('@/pages/main/profile'));
const TasksPage = lazy(() => import('@/pages/main/tasks'));
const CallPage = lazy(() => import('@/pages/call'));
const CallRoom = lazy(() => import('@/pages/call').then((m) => ({ default: m.CallRoom })));
const PreJoin = lazy(() => import('@/pages/call').then((m) => ({ default: m.PreJoin })));
const FillingProfilePage = lazy(() => import('@/pages/initial-filling-profile'));
const Step1 = lazy(() => import('@/pages/initial-filling-profile').then((m) => ({ default: m.InitialFillingProfileStep1 })));
const Step2 = lazy(() => import('@/pages/initial-filling-profile').then((m) => ({ default: m.InitialFillingProfileStep2 })));
const Step3 = lazy(() => import('@/pages/initial-filling-profile').then((m) => ({ default: m.InitialFillingProfileStep3 })));
const WarningPage = lazy(() => import('@/pages/warning'));
const SizeWarningPage = lazy(() => import('@/pages/warning').then((m) => ({ default: m.SizeWarningPage })));
const ServerWarningPage = lazy(() => import('@/pages/warning').then((m) => ({ default: m.ServerWarningPage })));

const chatChildren: RouteObject[] = [
  { path: 'chat', element: <ChatPane />, children: [{ path: ':chat_id', element: <MessagesList /> }] },
  { path: 'chat_gpt', element: <ChatGpt /> },
];

const contactChildren: RouteObject[] = [
  { path: 'contact/:contact_id/user/:user_id', element: <ContactProfile /> },
  { path: 'department/:department_id/employee/:employee_id', element: <EmployeeProfile /> },
];

export const routes: RouteObject[] = [
  {
    path: '/',
    element: <MainLayout />,
    children: [
      ...['/chats/all', '/chats/personal', '/chats/company/:company_id'].map((path) => ({
        path,
        element: <ChatsPage />,
        children: chatChildren,
      })),
      { path: '/chats', element: <Navigate to="/chats/all" replace /> },
      ...['/contacts/personal', '/contacts/company/:company_id'].map((path) => ({
        path,
        element: <ContactsPage />,
        children: contactChildren,
      })),
      { path: '/contacts', element: <Navigate to="/contacts/personal" replace /> },
      { path: '/tasks', element: <TasksPage /> },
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
    ],
  },
  {
    path: '/call',
    element: <CallPage />,
    children: [
      { path: 'room/:call_data', element: <CallRoom /> },
      { path: 'pre_join/:call_data', element: <PreJoin /> },
    ],
  },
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
