import { updatePhone } from '@/shared/lib/helpers';
import type { EmployeeProxy } from '@/entities/company';
import { Avatar, Button, Icons, Switch, Title } from '@/shared/ui';
import styles from './binding.module.css';

export type EmployeeProfileModalViewProps = {
  employee: EmployeeProxy;
  company: { name?: string | null; avatar?: string | null };
  department: string;
  successRegister: boolean;
  notifications: boolean;
  toggleNotifications: () => void;
  onLeave: () => void;
};

function Row({ caption, children }: { caption: string; children: React.ReactNode }) {
  return (
    <div className={styles.row}>
      <Title variant="caption1M" primary={false}>
        {caption}
      </Title>
      {children}
    </div>
  );
}

/** The viewer's own employee record in one company. */
export function EmployeeProfileModalView({
  employee,
  company,
  department,
  successRegister,
  notifications,
  toggleNotifications,
  onLeave,
}: EmployeeProfileModalViewProps) {
  const phone = employee.user?.phone;
  return (
    <div className={styles.account} data-testid="corporate-account">
      <div className={styles.accountHead}>
        <Avatar img={employee.avatar} name={employee.full_name} size={200} networkStatus="online" />
        <Title variant="H2" textAlign="center" textWrap>
          {employee.full_name}
        </Title>
        {successRegister && (
          <Title variant="H4M" color="green" textAlign="center" textWrap>
            {`Ваша почта была найдена в базе контактов компании ${company.name ?? ''}`}
          </Title>
        )}
      </div>
      <Row caption="Компания">
        <div className={styles.companyRow}>
          <Avatar img={company.avatar} name={company.name} size={40} />
          <Title variant="H4S">{company.name}</Title>
        </div>
      </Row>
      <Row caption="Отдел">
        <Title variant="H4M">{department}</Title>
      </Row>
      <Row caption="Должность">
        <Title variant="H4M">{employee.position}</Title>
      </Row>
      <Row caption="Почта">
        <Title variant="H4M">{employee.email}</Title>
      </Row>
      <Row caption="Номер телефона">
        <Title variant="H4M">{phone ? updatePhone(phone) : ''}</Title>
      </Row>
      <div className={styles.switchRow}>
        <Title variant="H4M">Push-уведомления</Title>
        <Switch checked={notifications} onChange={toggleNotifications} aria-label="Push-уведомления" />
      </div>
      {!successRegister && (
        <button className={styles.leave} onClick={onLeave}>
          <Icons variant="delete" />
          Удалить корпоративный аккаунт
        </button>
      )}
    </div>
  );
}

export type ConfirmDeleteCorpAccModalViewProps = { leaving: boolean; onConfirm: () => void; onCancel: () => void };

export function ConfirmDeleteCorpAccModalView({ leaving, onConfirm, onCancel }: ConfirmDeleteCorpAccModalViewProps) {
  return (
    <div className={styles.confirm} role="alertdialog" aria-label="Удалить корпоративный аккаунт">
      <Title variant="H2" textAlign="center" textWrap>
        Удалить корпоративный аккаунт
      </Title>
      <Title variant="H4M" textAlign="center" textWrap>
        Вы действительно хотите удалить копоративный аккаунт?
      </Title>
      <Title variant="H4M" primary={false} textAlign="center" textWrap>
        Обратите внимание, что все ваши рабочие контакты и чаты также будут удалены. При этом ваш личный аккаунт и связанные с
        ним чаты и контакты сохранятся.
      </Title>
      <Button height={44} onClick={onConfirm} loading={leaving}>
        Да, удалить
      </Button>
      <Button height={44} variant="secondary" onClick={onCancel}>
        Отмена
      </Button>
    </div>
  );
}
