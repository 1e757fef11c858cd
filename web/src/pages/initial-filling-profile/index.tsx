import { Placeholder } from '@/pages/placeholder';

export default function FillingProfilePage() {
  return <Placeholder title="Заполнение профиля" />;
}

export const InitialFillingProfileStep1 = () => <Placeholder title="Шаг 1" outlet={false} />;
export const InitialFillingProfileStep2 = () => <Placeholder title="Шаг 2" outlet={false} />;
export const InitialFillingProfileStep3 = () => <Placeholder title="Шаг 3" outlet={false} />;
