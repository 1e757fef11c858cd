import { Placeholder } from '@/pages/placeholder';

export function ContactProfile() {
  return <Placeholder title="Профиль контакта" outlet={false} />;
}

export function EmployeeProfile() {
  return <Placeholder title="Профиль сотрудника" outlet={false} />;
}
