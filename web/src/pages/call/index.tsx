import { Placeholder } from '@/pages/placeholder';

export default function CallPage() {
  return <Placeholder title="Звонок" />;
}

export const CallRoom = () => <Placeholder title="Комната звонка" outlet={false} />;
export const PreJoin = () => <Placeholder title="Подключение к звонку" outlet={false} />;
