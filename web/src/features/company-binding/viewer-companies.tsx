import { CompanyCardView } from '@/entities/company';
import { viewerApi } from '@/entities/viewer';
import { Modal } from '@/shared/ui';
import { AuthAdModal, type AccountPayload } from './auth-ad-modal';
import { EmployeeProfileModal } from './employee-profile-modal';
import { firstDepartmentName, ownRecord, type ProfileCompany } from './lib/company';
import { BindCompanyView } from './ui/bind-company-view';
import styles from './ui/binding.module.css';

/** The viewer's companies on the profile card, or the prompt to join one. */
export function ViewerCompanies() {
  const { data: profile } = viewerApi.handleGetViewer();
  const bindModal = Modal.use();
  const accountModal = Modal.use<AccountPayload>();
  const companies = (profile?.companies ?? []) as ProfileCompany[];
  const mini = companies.length > 1;

  return (
    <>
      {profile &&
        (companies.length ? (
          <div className={styles.cards}>
            {companies.map((company) => {
              const record = ownRecord(company);
              return (
                <CompanyCardView
                  key={company.id}
                  title={company.name ?? ''}
                  subtitle={firstDepartmentName(company)}
                  position={record?.position}
                  status={record?.status}
                  avatar={company.avatar}
                  mini={mini}
                  cardClick={() => accountModal.open({ companyId: company.id })}
                />
              );
            })}
          </div>
        ) : (
          <BindCompanyView onClick={bindModal.open} />
        ))}
      <AuthAdModal modal={bindModal} openAccount={accountModal.open} />
      <EmployeeProfileModal
        modal={accountModal}
        onClose={() => {
          // the account dialog that a binding opened takes the binding dialog with it
          if (accountModal.payload?.successRegister) bindModal.close();
        }}
      />
    </>
  );
}
