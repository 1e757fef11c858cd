import { motion } from '@/shared/lib/motion';
import { useLocation } from 'react-router';
import { DepartmentsThreeView, employeeSubtitle, type EmployeeProxy } from '@/entities/company';
import { Card, Icons, Input, TabBar } from '@/shared/ui';
import type { CardListItem } from '@/shared/ui/card/types';
import type { UseContactsReturnType } from '../lib/use-contacts';
import type { ContactProxy } from '../model/types';
import styles from './contacts.module.css';

export type ContactsListViewTypes = {
  clickContact: (contact: ContactProxy) => void;
  clickEmployee: (employee: EmployeeProxy) => void;
  activeUserId?: number | string | null;
  tabsAndLists: UseContactsReturnType;
};

function NotFound() {
  return (
    <div className={styles.notFound}>
      <Icons.Picture variant="not-found" size={233} />
      <span>Пользователей с таким именем не найдено</span>
    </div>
  );
}

export function ContactsListView({ clickContact, clickEmployee, activeUserId, tabsAndLists }: ContactsListViewTypes) {
  const { pathname } = useLocation();
  const { tabs, activeTab, searchInput, searching, contacts, employees, departments } = tabsAndLists;
  const companyTab = activeTab?.payload?.companyId != null;

  const employeeItems = (list: EmployeeProxy[]): CardListItem[] =>
    list.map((e) => ({
      id: e.id,
      title: e.full_name,
      subtitle: employeeSubtitle(e),
      img: e.avatar,
      avatarEmployeeStatuses: e.status,
      onClick: () => clickEmployee(e),
    }));

  const contactItems: CardListItem[] = contacts.map((c) => ({
    id: c.id,
    title: c.full_name,
    subtitle: c.userProxy?.networkStatus ?? '',
    img: c.avatar,
    avatarNetworkStatus: c.userProxy?.networkStatus,
    onClick: () => clickContact(c),
  }));

  let list;
  if (companyTab && searching) list = employees.length ? <Card.List items={employeeItems(employees)} activeItem={activeUserId} /> : <NotFound />;
  else if (companyTab) list = <DepartmentsThreeView departments={departments} tabsAndLists={tabsAndLists} activeUserId={activeUserId} updEmployee={employeeItems} />;
  else if (searching && !contacts.length) list = <NotFound />;
  else list = <Card.List items={contactItems} activeItem={activeUserId} />;

  return (
    <div className={styles.listView}>
      <div className={styles.search}>
        <Input {...searchInput} prefixIcon="search" placeholder="Поиск" clearIcon />
      </div>
      {tabs.length > 0 && (
        <div className={styles.tabs}>
          <TabBar items={tabs} activeItemId={activeTab?.id} />
        </div>
      )}
      <motion.div
        key={pathname.split('/')[2] ?? ''}
        className={styles.list}
        initial={{ opacity: 0 }}
        animate={{ opacity: 1 }}
        transition={{ duration: 0.2 }}
        data-testid="contacts-list"
      >
        {list}
      </motion.div>
    </div>
  );
}
