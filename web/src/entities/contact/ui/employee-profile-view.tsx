import { CompanyCardView, type EmployeeProxy } from '@/entities/company';
import { UserInfoView, type UserCardActions } from '@/entities/user';
import { ProfileLayout, ProfileMissing } from './profile-layout';
import styles from './contacts.module.css';

export type EmployeeProfileViewTypes = {
  employee: EmployeeProxy | null | undefined;
  actions: UserCardActions;
  loading?: boolean;
};

export function EmployeeProfileView({ employee, actions, loading }: EmployeeProfileViewTypes) {
  const user = employee?.userProxy ?? null;
  // no chat or call with someone without an account, nor with oneself
  const reachable = !!user && !employee?.viewer;
  const department = employee?.departments?.[0]?.name ?? '';
  if (!loading && !employee) return <ProfileMissing text="Сотрудник не найден" />;
  return (
    <ProfileLayout
      loading={loading}
      avatar={employee?.avatar}
      name={employee?.full_name ?? ''}
      statusLine={user ? `был(а) ${user.networkStatus}` : null}
      actions={[
        { icon: 'phone', label: 'Позвонить', onClick: actions.audioCall, disabled: !reachable },
        { icon: 'chat', label: 'Написать', onClick: actions.getChat, disabled: !reachable },
        // an employee's notifications cannot be muted yet: the button says so by being unavailable
        { icon: 'mute', label: 'Выключить уведомления', onClick: actions.mute, disabled: true },
      ]}
      below={
        <div className={styles.companyCards}>
          {(employee?.companies ?? []).map((c) => (
            <CompanyCardView
              key={c.id}
              title={c.name}
              avatar={c.avatar}
              subtitle={department}
              position={employee?.position}
              status={employee?.status}
              visibleArrow={false}
              style={{ background: 'var(--bg-secondary)' }}
            />
          ))}
        </div>
      }
    >
      {user && <UserInfoView user={user} hiddenEmail />}
    </ProfileLayout>
  );
}
