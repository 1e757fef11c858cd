import { iso, type Db, type Role } from './db.ts';

// A viewer who can join a company from the interface: no company yet, and a corporate e-mail that a free employee
// record of АО «Горизонт» holds. That company has a chat with the record in it, which the binding brings along.

const DAY = 24 * 60 * 60 * 1000;

export const BINDING_DEMO = { nickname: 'p_grishin', phone: '+79161110020', email: 'p.grishin@gorizont.ru' } as const;

export function seedBindingDemo(db: Db): void {
  const start = Date.now();
  const ago = (ms: number) => iso(start - ms);
  const free = [...db.employees.values()].find((e) => e.email === BINDING_DEMO.email && e.user_id === null);
  if (!free) return;
  const user = db.addUser({
    nickname: BINDING_DEMO.nickname,
    first_name: 'Павел',
    last_name: 'Гришин',
    phone: BINDING_DEMO.phone,
    email: BINDING_DEMO.email,
    about: 'Маркетинг и аналитика.',
    created_at: ago(200 * DAY),
    updated_at: ago(10 * DAY),
  });
  user.last_active = ago(2 * DAY);

  // the marketing team's chat: the company's director and the free record
  const director = [...db.employees.values()].find((e) => e.company_id === free.company_id && e.user_id !== null && e.id !== free.id);
  if (!director) return;
  const chat = db.addChat({
    is_group: true,
    company_id: free.company_id,
    name: 'Маркетинг',
    description: 'Отдел маркетинга.',
    employee_members: [
      { employee_id: director.id, role: 'Owner' as Role },
      { employee_id: free.id, role: 'Chat member' as Role },
    ],
    created_at: ago(60 * DAY),
  });
  db.addMessage({ chat_id: chat.id, author_id: director.user_id!, text: 'Коллеги, план кампании на квартал в силе.', created_at: ago(3 * DAY) });
  for (const uid of db.memberUserIds(chat)) chat.read.set(uid, db.lastMessage(chat.id)!.id);
}
