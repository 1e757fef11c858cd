import { Button, Input, Title } from '@/shared/ui';
import type { UseReturnedType as InputState } from '@/shared/ui/input/types';
import styles from './contacts.module.css';

export type AddContactModalViewTypes = {
  firstName: InputState;
  lastName: InputState;
  phone: InputState;
  disabled: boolean;
  loading?: boolean;
  add: () => void;
};

export function AddContactModalView({ firstName, lastName, phone, disabled, loading, add }: AddContactModalViewTypes) {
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
      <Button type="submit" height={44} disabled={disabled} loading={loading}>
        Добавить
      </Button>
    </form>
  );
}
