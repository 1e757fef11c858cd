import { Placeholder } from '@/pages/placeholder';

export const Main = () => <Placeholder title="Главная профиля" outlet={false} />;
export const InfoSettings = () => <Placeholder title="Личные данные" outlet={false} />;
export { AppSettings } from '@/features/app/settings';
export const Policy = () => <Placeholder title="Политика конфиденциальности" outlet={false} />;
export const Support = () => <Placeholder title="Поддержка" outlet={false} />;
