import { useNavigate } from 'react-router';
import { userApi } from '@/entities/user';
import { viewerApi } from '@/entities/viewer';
import { failureText } from '@/features/viewer';
import { useYup } from '@/shared/hooks';
import { Button, Input } from '@/shared/ui';
import { useSaveWithoutRefetch } from '../lib/save';
import { StepFrame } from './step-frame';
import styles from './filling.module.css';

export function InitialFillingProfileStep1() {
  const navigate = useNavigate();
  const yup = useYup();
  const { data: profile } = viewerApi.handleGetViewer();
  const stored = profile?.user.nickname ?? '';
  const nickname = Input.use({ initialValue: stored, yupSchema: yup.checkNickname() });
  const checkNickname = userApi.handleCheckNickname();
  const save = useSaveWithoutRefetch();

  const submit = async () => {
    const { error, value } = await nickname.asyncValidate();
    if (error) return;
    try {
      const { exists } = await checkNickname({ nickname: value });
      if (exists && value !== stored) {
        nickname.setError('Такой никнейм уже занят');
        return;
      }
      await save.mutateAsync({ nickname: value });
    } catch (e) {
      nickname.setError(failureText(e));
      return;
    }
    navigate('/filling_profile/step2');
  };

  return (
    <StepFrame title="Придумайте никнейм" subtitle="Уникальный идентификатор, по которому вас можно найти">
      <form
        className={styles.fields}
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <Input {...nickname} placeholder="nickname" aria-label="nickname" prefix="@" maxLength={20} clearIcon />
        <span className={styles.hint}>
          Можно использовать символы a-z, 0-9 и подчёркивания. Минимальная длина − 5 символов, максимальная − 20.
        </span>
        <Button type="submit" disabled={nickname.error} loading={save.isPending}>
          Далее
        </Button>
      </form>
    </StepFrame>
  );
}
