import { contactApi, ChaneNameContactModalView, type ContactProxy } from '@/entities/contact';
import { useState } from 'react';
import { failureText } from '@/shared/lib/helpers';
import { Input, Modal } from '@/shared/ui';
import type { UseReturnedType as ModalState } from '@/shared/ui/modal/types';

function ChangeNameForm({ contact, close }: { contact: ContactProxy; close: () => void }) {
  const firstName = Input.use({ initialValue: contact.first_name ?? '' });
  const lastName = Input.use({ initialValue: contact.last_name ?? '' });
  const update = contactApi.handleUpdateName();
  const [failure, setFailure] = useState('');

  const save = async () => {
    const first = firstName.value.trim();
    const last = lastName.value.trim();
    if (!first) firstName.setError('Введите имя контакта');
    if (!last) lastName.setError('Введите фамилию контакта');
    if (!first || !last || update.isPending) return;
    setFailure('');
    try {
      await update.mutateAsync({ id: contact.id, phone: contact.phone ?? '', first_name: first, last_name: last });
    } catch (e) {
      setFailure(failureText(e));
      return;
    }
    close();
  };

  return (
    <ChaneNameContactModalView
      avatar={contact.avatar}
      name={contact.full_name}
      firstName={firstName}
      lastName={lastName}
      loading={update.isPending}
      failure={failure}
      save={() => void save()}
    />
  );
}

export function ChangeNameContactModal({ modal, contact }: { modal: ModalState; contact: ContactProxy | null | undefined }) {
  return (
    <Modal isOpen={modal.isOpen && !!contact} close={modal.close}>
      {contact && <ChangeNameForm contact={contact} close={modal.close} />}
    </Modal>
  );
}
