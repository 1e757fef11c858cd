import { useState } from 'react';
import { useNavigate } from 'react-router';
import { viewerApi } from '@/entities/viewer';
import { failureText } from '@/features/viewer';
import { useYup } from '@/shared/hooks';
import { Button, Input } from '@/shared/ui';
import { useFreshProfile } from '../lib/save';
import { StepFrame } from './step-frame';
import styles from './filling.module.css';

export function InitialFillingProfileStep2() {
  useFreshProfile();
  const navigate = useNavigate();
  const yup = useYup();
  const { data: profile } = viewerApi.handleGetViewer();
  const first = Input.use({ initialValue: profile?.user.first_name ?? '', yupSchema: yup.checkName() });
  const last = Input.use({ initialValue: profile?.user.last_name ?? '', yupSchema: yup.checkName() });
  const edit = viewerApi.handleEditProfile();
  const [failure, setFailure] = useState('');

  const submit = async () => {
    const [a, b] = await Promise.all([first.asyncValidate(), last.asyncValidate()]);
    if (a.error || b.error) return;
    setFailure('');
    try {
      await edit.mutateAsync({ first_name: a.value, last_name: b.value });
    } catch (e) {
      setFailure(failureText(e));
      return;
    }
    navigate('/filling_profile/step3');
  };

  return (
    <StepFrame title="Введите имя и фамилию" subtitle="Они будут отображаться другим пользователям приложения">
      <form
        className={styles.fields}
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <Input {...first} title="Имя" maxLength={20} clearIcon />
        <Input {...last} title="Фамилия" maxLength={20} clearIcon />
        {failure && (
          <p className={styles.failure} role="alert">
            {failure}
          </p>
        )}
        <Button type="submit" disabled={first.error || last.error} loading={edit.isPending}>
          Далее
        </Button>
      </form>
    </StepFrame>
  );
}
