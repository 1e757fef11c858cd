import { Modal } from '@/shared/ui';
import type { ModalTypes } from '@/shared/ui';
import { viewerApi, type Session } from '@/entities/viewer';
import { clearSignedInState } from '@/entities/auth';
import { endSessionsTexts } from './lib/session';
import { SessionsModalView } from './ui/sessions-modal-view';

type Props = { modal: ModalTypes.UseReturnedType<unknown> };

/** The account's sessions, with ending one or every other. */
export function SessionModal({ modal }: Props) {
  const { data: sessions } = viewerApi.handleGetAllSessions(modal.isOpen);
  const end = viewerApi.handleDeleteSessions();
  const list = sessions ?? [];
  const current = list.find((s) => s.is_current);
  const others = list.filter((s) => !s.is_current);

  const confirm = Modal.useConfirm<string[]>((yes, ids) => {
    if (!yes || !ids?.length) return;
    const endsThisOne = !!current && ids.includes(current.id);
    if (endsThisOne) {
      // this window's tokens die with the session: leave at once instead of meeting 401s on the way out
      modal.close();
      end
        .mutateAsync(ids)
        .then(() => clearSignedInState())
        .catch(() => {});
      return;
    }
    end.mutate(ids); // a failure leaves the list as it was
  });

  const ask = (ids: string[]) => confirm.open(ids, { ...endSessionsTexts(ids.length), okText: 'Да, завершить', closeText: 'Отмена' });

  return (
    <>
      <Modal isOpen={modal.isOpen} close={modal.close} centered={false}>
        <SessionsModalView
          current={current}
          others={others}
          loading={end.isPending}
          onEndOthers={() => ask(others.map((s) => s.id))}
          onEnd={(s: Session) => ask([s.id])}
        />
      </Modal>
      <Modal.Confirm {...confirm} />
    </>
  );
}
