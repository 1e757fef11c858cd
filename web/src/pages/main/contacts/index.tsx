import { motion } from '@/shared/lib/motion';
import { Outlet, useLocation, useNavigate, useParams } from 'react-router';
import { useContacts } from '@/entities/contact';
import { AddContactModal, ContactsList } from '@/features/contact';
import { useWidthMediaQuery } from '@/shared/lib/theme';
import { Button, Icons, Modal, Title } from '@/shared/ui';
import styles from './contacts.module.css';

export { ContactProfile } from '@/features/contact';
export { EmployeeProfile } from '@/features/company';

export default function ContactsPage() {
  const params = useParams();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const profileOpen = !!(params.contact_id || params.employee_id);
  const narrow = useWidthMediaQuery().to('lg');
  const tabsAndLists = useContacts();
  const addModal = Modal.use();

  const showPanel = !narrow || !profileOpen;
  const showOutlet = !narrow || profileOpen;

  return (
    <motion.div className={styles.page} initial={{ opacity: 0 }} animate={{ opacity: 1 }} transition={{ duration: 0.1 }}>
      {showPanel && (
        <aside className={styles.panel} style={narrow ? { width: '100%' } : undefined} aria-label="Список контактов">
          <div className={styles.header}>
            <h1 className={styles.heading}>
              <Title variant="H1">Контакты</Title>
            </h1>
            <Button.Circle variant="secondary" aria-label="Добавить контакт" onClick={() => addModal.open()}>
              <Icons variant="add-contact" />
            </Button.Circle>
          </div>
          <ContactsList tabsAndLists={tabsAndLists} />
        </aside>
      )}
      {showOutlet && (
        <section className={styles.outlet} aria-label="Профиль">
          {profileOpen && narrow && (
            <div className={styles.back}>
              <Button.Circle
                variant="secondary"
                aria-label="Назад к списку"
                onClick={() => navigate(pathname.split('/').slice(0, params.company_id ? 4 : 3).join('/'))}
              >
                <Icons variant="arrow-left" />
              </Button.Circle>
            </div>
          )}
          {profileOpen ? <Outlet /> : <div className={styles.empty}>Выберите контакт</div>}
        </section>
      )}
      <AddContactModal modal={addModal} />
    </motion.div>
  );
}
