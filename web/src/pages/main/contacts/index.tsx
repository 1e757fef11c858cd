import { Placeholder } from '@/pages/placeholder';

export default function ContactsPage() {
  return <Placeholder title="Контакты" />;
}
