import { DepartmentsThreeView, type EmployeeProxy } from '@/entities/company';
import type { UseContactsReturnType } from '@/entities/contact';
import { Card, Icons } from '@/shared/ui';
import type { CardListSelected } from '@/shared/ui/card/types';
import { contactRow, employeeRow } from './rules';
import styles from './chat-profile.module.css';

export type PeopleListViewTypes = {
  tabsAndLists: UseContactsReturnType;
  /** the company whose people are listed; none for the contacts */
  companyId: number | null;
  selected: CardListSelected;
};

/** The people both pickers offer: contacts, a company's department tree, or search hits. */
export function PeopleListView({ tabsAndLists, companyId, selected }: PeopleListViewTypes) {
  const { searching, contacts, employees, departments } = tabsAndLists;
  const employeeItems = (list: EmployeeProxy[]) => list.map(employeeRow);
  const notFound = (
    <div className={styles.notFound}>
      <Icons.Picture variant="not-found" size={160} />
      <span>Пользователей с таким именем не найдено</span>
    </div>
  );
  let body;
  if (companyId && searching) body = employees.length ? <Card.List items={employeeItems(employees)} selected={selected} /> : notFound;
  else if (companyId)
    body = <DepartmentsThreeView departments={departments} tabsAndLists={tabsAndLists} updEmployee={employeeItems} selectedUsers={selected} />;
  else if (searching && !contacts.length) body = notFound;
  else body = <Card.List items={contacts.map(contactRow)} selected={selected} />;
  return (
    <div className={styles.people} data-testid="people-list">
      {body}
    </div>
  );
}
