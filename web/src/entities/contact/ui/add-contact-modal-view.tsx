import { Button, Input, Title } from '@/shared/ui';
import type { UseReturnedType as InputState } from '@/shared/ui/input/types';
import styles from './contacts.module.css';

export type AddContactModalViewTypes = {
  firstName: InputState;
  lastName: InputState;
  phone: InputState;
  disabled: boolean;
  loading?: boolean;
  /** why the last try did not add the contact */
  failure?: string;
  add: () => void;
};

export function AddContactModalView({ firstName, lastName, phone, disabled, loading, failure, add }: AddContactModalViewTypes) {
  return (
    <form
      className={styles.dialog}
      onSubmit={(e) => {
        e.preventDefault();
        if (!disabled) add();
      }}
    >
      <Title variant="H2" textAlign="center">
        Новый контакт
      </Title>
      <Input {...firstName} title="Имя" maxLength={20} />
      <Input {...lastName} title="Фамилия (необязательно)" maxLength={20} />
      <Input.Phone {...phone} />
      {failure && (
        <p className={styles.failure} role="alert">
          {failure}
        </p>
      )}
      <Button type="submit" height={44} disabled={disabled} loading={loading}>
        Добавить
      </Button>
    </form>
  );
}
