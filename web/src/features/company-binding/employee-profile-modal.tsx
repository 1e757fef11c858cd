import { appStore } from '@/entities/app';
import { viewerApi } from '@/entities/viewer';
import { Modal, type ModalTypes } from '@/shared/ui';
import { firstDepartmentName, ownRecord, type ProfileCompany } from './lib/company';
import { bindingApi } from './model/api';
import type { AccountPayload } from './auth-ad-modal';
import { ConfirmDeleteCorpAccModalView, EmployeeProfileModalView } from './ui/employee-profile-modal-view';

type Props = {
  modal: ModalTypes.UseReturnedType<AccountPayload>;
  onClose?: () => void;
  /** how the window starts afresh after leaving; replaceable in tests */
  reload?: () => void;
};

/** The viewer's employee record in the company the dialog was opened for, and leaving that company. */
export function EmployeeProfileModal({ modal, onClose, reload = () => window.location.reload() }: Props) {
  const { data: profile } = viewerApi.handleGetViewer();
  const notifications = appStore.use.enableCompanyNotifications();
  const confirm = Modal.use();
  const unbind = bindingApi.handleUnbind();

  const payload = modal.payload;
  const companies = (profile?.companies ?? []) as ProfileCompany[];
  const company =
    companies.find((c) => c.id === payload?.companyId) ?? (payload?.successRegister ? companies[0] : undefined) ?? null;
  const employee = ownRecord(company);

  // the company shown is the one left, whatever the record lists first
  const leave = async () => {
    if (!company) return;
    try {
      await unbind.mutateAsync(company.id);
    } catch {
      return;
    }
    reload();
  };

  return (
    <>
      <Modal {...modal} onClose={onClose}>
        {company && employee && (
          <EmployeeProfileModalView
            employee={employee}
            company={company}
            department={firstDepartmentName(company)}
            successRegister={!!payload?.successRegister}
            notifications={!!notifications.value}
            toggleNotifications={() => notifications.set(!notifications.value)}
            onLeave={confirm.open}
          />
        )}
      </Modal>
      <Modal {...confirm} closeIcon={false}>
        <ConfirmDeleteCorpAccModalView leaving={unbind.isPending} onConfirm={leave} onCancel={confirm.close} />
      </Modal>
    </>
  );
}
