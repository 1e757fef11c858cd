// More of the directory's demo data: a second department with more employees than one page holds, and a
// registered employee who has no position yet.
import { iso, type Db, type EmployeeStatus } from './db.ts';

const STATUSES: EmployeeStatus[] = ['in office', 'home work', 'business trip', 'vacation', 'sick leave', 'not available'];

const SOUTH = [
  ['Артур', 'Ковалёв'], ['Белла', 'Руденко'], ['Вадим', 'Соловьёв'], ['Галина', 'Шевченко'], ['Давид', 'Мартынов'],
  ['Ева', 'Павленко'], ['Жанна', 'Комарова'], ['Захар', 'Осипов'], ['Инна', 'Богданова'], ['Кира', 'Воронцова'],
  ['Лев', 'Данилов'], ['Мирон', 'Ефимов'], ['Нина', 'Захарова'], ['Олег', 'Игнатьев'], ['Прохор', 'Калинин'],
  ['Роза', 'Лукина'], ['Савва', 'Макаров'], ['Тамара', 'Нестерова'], ['Ульяна', 'Орехова'], ['Филипп', 'Пахомов'],
];

export function seedDirectoryExtras(db: Db): void {
  const north = [...db.companies.values()].find((c) => c.name === 'ООО «Северный ветер»');
  const south = [...db.departments.values()].find((d) => d.company_id === north?.id && d.name === 'Регион «Юг»');
  if (!north || !south) return;
  const at = iso();
  const add = (f: { user_id?: number | null; first_name: string; last_name: string; nickname?: string | null; email: string; position: string | null; status: EmployeeStatus; avatar?: string | null }) => {
    const id = db.next('employee');
    db.employees.set(id, {
      id,
      company_id: north.id,
      department_id: south.id,
      user_id: f.user_id ?? null,
      first_name: f.first_name,
      last_name: f.last_name,
      nickname: f.nickname ?? null,
      email: f.email,
      avatar: f.avatar ?? null,
      position: f.position,
      status: f.status,
      created_at: at,
      updated_at: at,
      deleted_at: null,
    });
  };
  SOUTH.forEach(([first, last], i) =>
    add({ first_name: first, last_name: last, email: `south${i + 1}@severveter.ru`, position: i === 0 ? 'Руководитель региона' : 'Менеджер по продажам', status: STATUSES[i % STATUSES.length] }),
  );
  // a registered employee without a position: still registered
  const elena = db.userByNickname('elena_popova');
  if (elena) add({ user_id: elena.id, first_name: elena.first_name, last_name: elena.last_name, nickname: elena.nickname, email: 'e.popova@severveter.ru', position: null, status: 'home work', avatar: elena.avatar || null });
}
