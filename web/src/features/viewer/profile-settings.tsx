import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { viewerApi, type EditProfileBody } from '@/entities/viewer';
import { useYup } from '@/shared/hooks';
import { Input, type InputTypes } from '@/shared/ui';
import { birthError, birthSeconds, storedBirthValue, todayValue } from './lib/birth';
import { failureText } from './lib/errors';
import { SettingsProfileView } from './ui/settings-profile-view';

type Field = 'first_name' | 'last_name' | 'about' | 'nickname' | 'birth';

/** The field-by-field profile editor. */
export function ProfileSettings() {
  const navigate = useNavigate();
  const yup = useYup();
  const { data: profile, dataUpdatedAt } = viewerApi.handleGetViewer();
  const edit = viewerApi.handleEditProfile();
  const clearBirth = viewerApi.handClearBirthday();
  const user = profile?.user;
  const today = todayValue();

  // a field that is being typed in, or whose save failed, keeps its text when the profile changes
  const focused = useRef(new Set<Field>());
  const failed = useRef(new Set<Field>());
  const fields = useRef({} as Record<Field, InputTypes.UseReturnedType>);

  const run = async (field: Field, request: () => Promise<unknown>) => {
    const input = fields.current[field];
    try {
      await request();
      failed.current.delete(field);
    } catch (e) {
      failed.current.add(field);
      input.setError(failureText(e));
    }
  };
  const save = (field: Field, body: EditProfileBody) => run(field, () => edit.mutateAsync(body));

  const leave = (field: Field, onLeave: () => void) => (isFocused: boolean) => {
    if (isFocused) {
      focused.current.add(field);
      return;
    }
    focused.current.delete(field);
    onLeave();
  };

  // a field's own rules decide, not the message it shows: a failed save must not block the next try
  const nameRules = yup.checkName();
  const nicknameRules = yup.checkNickname();
  const valid = (rules: { isValid(v: unknown): Promise<boolean> }, value: string) => rules.isValid(value);

  const firstName = Input.use({
    initialValue: user?.first_name ?? '',
    yupSchema: nameRules,
    realtimeValidate: true,
    onlyType: 'letters',
    onFocus: leave('first_name', async () => {
      const { value } = fields.current.first_name;
      if (!(await valid(nameRules, value))) return;
      if (value) void save('first_name', { first_name: value });
      else fields.current.first_name.reload();
    }),
  });
  const lastName = Input.use({
    initialValue: user?.last_name ?? '',
    yupSchema: nameRules,
    realtimeValidate: true,
    onlyType: 'letters',
    onFocus: leave('last_name', async () => {
      const { value } = fields.current.last_name;
      if (await valid(nameRules, value)) void save('last_name', { last_name: value });
    }),
  });
  const about = Input.use({
    initialValue: user?.about ?? '',
    onFocus: leave('about', () => {
      const { value } = fields.current.about;
      if (value !== (user?.about ?? '')) void save('about', { about: value });
    }),
  });
  const nickname = Input.use({
    initialValue: user?.nickname ?? '',
    yupSchema: nicknameRules,
    realtimeValidate: true,
    onFocus: leave('nickname', async () => {
      const { value } = fields.current.nickname;
      if (await valid(nicknameRules, value)) void save('nickname', { nickname: value });
    }),
  });
  const birth = Input.use({
    initialValue: storedBirthValue(user?.birth),
    onFocus: leave('birth', () => {
      const { value } = fields.current.birth;
      if (!value) void run('birth', () => clearBirth.mutateAsync());
      else if (!birthError(value, todayValue())) void save('birth', { birth: birthSeconds(value) });
    }),
  });
  fields.current = { first_name: firstName, last_name: lastName, about, nickname, birth };

  // the birth date is checked on every change, against the day it is now
  const { setError: setBirthError } = birth;
  useEffect(() => setBirthError(birthError(birth.value, todayValue())), [birth.value, setBirthError]);

  // a new profile answer brings the stored values back into the fields left alone
  useEffect(() => {
    if (!dataUpdatedAt) return;
    for (const [name, input] of Object.entries(fields.current) as [Field, InputTypes.UseReturnedType][]) {
      if (!focused.current.has(name) && !failed.current.has(name)) input.reload();
    }
  }, [dataUpdatedAt]);

  return (
    <SettingsProfileView
      firstName={firstName}
      lastName={lastName}
      about={about}
      nickname={nickname}
      birth={birth}
      today={today}
      back={() => navigate('/profile')}
    />
  );
}
