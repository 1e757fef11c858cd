import { Placeholder } from '@/pages/placeholder';

export default function ProfilePage() {
  return <Placeholder title="Профиль" />;
}
