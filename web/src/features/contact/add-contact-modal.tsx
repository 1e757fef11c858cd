import { useEffect, useRef, useState } from 'react';
import { contactApi } from '@/entities/contact';
import { AddContactModalView } from '@/entities/contact';
import { userApi } from '@/entities/user';
import { yupSchemas } from '@/shared/hooks/use-yup';
import { failureText } from '@/shared/lib/helpers';
import { Input, Modal, Notification } from '@/shared/ui';
import type { UseReturnedType as ModalState } from '@/shared/ui/modal/types';

const PHONE_CODE = '+7';

function AddContactForm({ close }: { close: () => void }) {
  const notification = Notification.use();
  const firstName = Input.use({ yupSchema: yupSchemas.required('Введите имя контакта') });
  const lastName = Input.use({});
  const phone = Input.use({ yupSchema: yupSchemas.checkPhone('Введите номер телефона'), resetFocusError: false });
  const checkPhone = userApi.handleCheckPhone();
  const create = contactApi.handleCreateContact();
  const [failure, setFailure] = useState('');

  // the number that passed the check for the digits shown now; nothing while a check runs
  const [checked, setChecked] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);
  // the check itself failed (no answer, a server error): it can be asked again without changing a digit
  const [checkFailed, setCheckFailed] = useState(false);
  const run = useRef(0);
  const { setError } = phone;
  const digits = phone.value;

  /** Asks whether the number has an account; true once it passed. A later check makes this one moot. */
  const check = async (number: string): Promise<boolean> => {
    const id = ++run.current;
    setChecked(null);
    setCheckFailed(false);
    setChecking(true);
    try {
      const answer = await checkPhone({ phone: number });
      if (id !== run.current) return false;
      if (answer?.exists) {
        setChecked(number);
        setError('');
        return true;
      }
      setError('Номер не найден в Tolvek');
    } catch {
      if (id !== run.current) return false;
      setCheckFailed(true);
      setError('Не удалось проверить номер');
    } finally {
      if (id === run.current) setChecking(false);
    }
    return false;
  };

  useEffect(() => {
    const number = PHONE_CODE + digits;
    if (number.length !== 12) {
      ++run.current;
      setChecked(null);
      setCheckFailed(false);
      setChecking(false);
      setError('');
      return;
    }
    void check(number);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [digits]);

  const disabled =
    (phone.error && !checkFailed) || !firstName.value.trim() || digits.length !== 10 || checking || (!checked && !checkFailed);

  const add = async () => {
    const number = PHONE_CODE + digits;
    // a check that failed is asked again by the same press
    if (checkFailed) {
      if (!(await check(number))) return;
    } else if (checked !== number) return;
    const [p, f] = await Promise.all([phone.asyncValidate(), firstName.asyncValidate()]);
    if (p.error || f.error) return;
    setFailure('');
    try {
      await create.mutateAsync({ first_name: firstName.value.trim(), last_name: lastName.value.trim() || undefined, phone: number });
    } catch (e) {
      // the dialog stays with what was typed, and says why
      setFailure(failureText(e, 'Не удалось добавить контакт'));
      return;
    }
    close();
    notification.info({ title: `Контакт ${digits} добавлен` });
  };

  return (
    <AddContactModalView
      firstName={firstName}
      lastName={lastName}
      phone={phone}
      disabled={disabled || create.isPending}
      loading={create.isPending}
      failure={failure}
      add={() => void add()}
    />
  );
}

/** The dialog that adds a contact by phone number; every opening starts empty. */
export function AddContactModal({ modal }: { modal: ModalState }) {
  return (
    <Modal isOpen={modal.isOpen} close={modal.close}>
      <AddContactForm close={modal.close} />
    </Modal>
  );
}
