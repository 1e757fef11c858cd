import { lazy } from 'react';
import { Placeholder } from '@/pages/placeholder';

// the screens come with the profile page's own code, not with the routes
const screens = () => import('./screens');
export const Main = lazy(() => screens().then((m) => ({ default: m.ProfileCard })));
export const InfoSettings = lazy(() => screens().then((m) => ({ default: m.ProfileEditor })));
export const AppSettings = lazy(() => import('@/features/app/settings').then((m) => ({ default: m.AppSettings })));
export const Policy = lazy(() => screens().then((m) => ({ default: m.PolicyFrame })));
export const Support = () => <Placeholder title="Поддержка" outlet={false} />;
