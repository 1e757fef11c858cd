import moment from 'moment';
import { Placeholder } from '@/pages/placeholder';

export default function ChatsPage() {
  return (
    <Placeholder title="Чаты">
      <p data-testid="today">Сегодня, {moment().format('D MMMM YYYY')}</p>
    </Placeholder>
  );
}
