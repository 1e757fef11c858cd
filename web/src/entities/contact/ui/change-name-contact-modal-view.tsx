import { Avatar, Button, Input, Title } from '@/shared/ui';
import type { UseReturnedType as InputState } from '@/shared/ui/input/types';
import styles from './contacts.module.css';

export type ChaneNameContactModalViewTypes = {
  avatar?: string | null;
  name: string;
  firstName: InputState;
  lastName: InputState;
  loading?: boolean;
  /** why the last save did not go through */
  failure?: string;
  save: () => void;
};

export function ChaneNameContactModalView({ avatar, name, firstName, lastName, loading, failure, save }: ChaneNameContactModalViewTypes) {
  return (
    <form
      className={styles.dialog}
      onSubmit={(e) => {
        e.preventDefault();
        save();
      }}
    >
      <Title variant="H2" textAlign="center">
        Редактирование
      </Title>
      <div className={styles.dialogAvatar}>
        <Avatar img={avatar} name={name} size={140} />
      </div>
      <Input {...firstName} title="Имя" maxLength={20} />
      <Input {...lastName} title="Фамилия" maxLength={20} />
      {failure && (
        <p className={styles.failure} role="alert">
          {failure}
        </p>
      )}
      <Button type="submit" height={44} loading={loading}>
        Сохранить
      </Button>
    </form>
  );
}
