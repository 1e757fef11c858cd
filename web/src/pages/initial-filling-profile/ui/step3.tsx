import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { userApi } from '@/entities/user';
import { viewerApi } from '@/entities/viewer';
import { birthError, birthSeconds, failureText, todayValue, useImagePicker } from '@/features/viewer';
import { useYup } from '@/shared/hooks';
import { Avatar, Button, Input } from '@/shared/ui';
import { useFreshProfile } from '../lib/save';
import { StepFrame } from './step-frame';
import styles from './filling.module.css';

type Picture = { file: Blob; preview: string; local: boolean };

export function InitialFillingProfileStep3() {
  useFreshProfile();
  const navigate = useNavigate();
  const yup = useYup();
  const { data: profile } = viewerApi.handleGetViewer();
  const email = Input.use({ yupSchema: yup.checkEmail() });
  const birth = Input.use({ resetFocusError: false });
  // the same birth-date rule as the profile editor: from 1900 up to today
  const { setError: setBirthError } = birth;
  useEffect(() => setBirthError(birthError(birth.value, todayValue())), [birth.value, setBirthError]);
  const checkEmail = userApi.handleCheckEmail();
  const edit = viewerApi.handleEditProfile();
  const upload = viewerApi.handleAddAvatar();
  const [picture, setPicture] = useState<Picture | null>(null);
  const [failure, setFailure] = useState('');
  const [busy, setBusy] = useState(false);
  // what was already saved is not sent again when a later part failed
  const savedFields = useRef<string | null>(null);
  const uploaded = useRef<Blob | null>(null);

  const choose = (next: Picture) =>
    setPicture((old) => {
      if (old?.local) URL.revokeObjectURL(old.preview);
      return next;
    });
  const picker = useImagePicker((file) => choose({ file, preview: URL.createObjectURL(file), local: true }));
  const pictureRef = useRef(picture);
  pictureRef.current = picture;
  useEffect(() => () => {
    if (pictureRef.current?.local) URL.revokeObjectURL(pictureRef.current.preview);
  }, []);

  const submit = async () => {
    const { error, value } = await email.asyncValidate();
    const badBirth = birthError(birth.value, todayValue());
    if (badBirth) birth.setError(badBirth);
    if (error || badBirth) return;
    setFailure('');
    setBusy(true);
    try {
      if (value) {
        let answer;
        try {
          answer = await checkEmail({ email: value });
        } catch (e) {
          setFailure(failureText(e, 'Не удалось проверить почту'));
          return;
        }
        if (answer.exists && (profile?.user.email ?? '') !== answer.identifier) {
          email.setError('Такая почта уже занята');
          return;
        }
      }
      const body = { email: value, birth: birthSeconds(birth.value) };
      const key = JSON.stringify(body);
      if (savedFields.current !== key) {
        try {
          await edit.mutateAsync(body);
        } catch (e) {
          setFailure(failureText(e));
          return;
        }
        savedFields.current = key;
      }
      if (picture && uploaded.current !== picture.file) {
        try {
          await upload.mutateAsync(picture.file);
        } catch (e) {
          setFailure(failureText(e, 'Не удалось загрузить аватар'));
          return;
        }
        uploaded.current = picture.file;
      }
    } finally {
      setBusy(false);
    }
    navigate('/chats');
  };

  return (
    <StepFrame title="Добавьте фото, почту и дату рождения">
      {/* no native checks: a half-typed date is no date (the window's engine shows no refusal bubble, so the
          press would do nothing at all) */}
      <form
        className={styles.fields}
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <div style={{ alignSelf: 'center' }}>
          <Avatar.Change
            img={picture?.preview}
            size={80}
            circle
            selectFile={picker.open}
            getScreenshot={(data, file) => file.size && choose({ file, preview: data, local: false })}
          />
        </div>
        {picker.input}
        <Input {...email} title="Почта" clearIcon maxLength={200} />
        <Input {...birth} title="Дата рождения" type="date" min="1900-01-01" max={todayValue()} />
        {failure && (
          <p className={styles.failure} role="alert">
            {failure}
          </p>
        )}
        <Button type="submit" disabled={email.error || birth.error} loading={busy}>
          Далее
        </Button>
      </form>
    </StepFrame>
  );
}
