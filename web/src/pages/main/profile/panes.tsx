import { lazy } from 'react';
import { Placeholder } from '@/pages/placeholder';

// the screens come with the profile page's own code, not with the routes
const screens = () => import('./screens');
export const Main = lazy(() => screens().then((m) => ({ default: m.ProfileCard })));
export const InfoSettings = lazy(() => screens().then((m) => ({ default: m.ProfileEditor })));
export const AppSettings = () => <Placeholder title="Настройки приложения" outlet={false} />;
export const Policy = lazy(() => screens().then((m) => ({ default: m.PolicyFrame })));
export const Support = () => <Placeholder title="Поддержка" outlet={false} />;
