import * as yup from 'yup';
import { regex } from '@/shared/lib/helpers/regex';

const REQUIRED = 'Поле обязательно для заполнения';
const BAD_FORMAT = 'Неверный формат';

const EMAIL =
  /^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.(?:[a-zA-Z]{2}|com|org|net|edu|gov|mil|biz|info|mobi|name|aero|asia|jobs|museum)$/;
const PHONE = /\(?([0-9]{3})\)?([ .-]?)([0-9]{3})\2([0-9]{4})/;

// Each chain stops at its first failing rule, so a field shows the rule that comes first.
const ordered = (rules: { test: (v: string) => boolean; message: string }[]) =>
  yup.string().test('ordered', '', function check(value) {
    const text = value ?? '';
    for (const rule of rules) {
      if (!rule.test(text)) return this.createError({ message: rule.message });
    }
    return true;
  });

export const yupSchemas = {
  required: (message?: string) => yup.string().required(message || REQUIRED),
  checkNickname: () =>
    ordered([
      { test: (v) => v.length > 0, message: REQUIRED },
      { test: (v) => /^[a-zA-Z_0-9]+$/.test(v), message: BAD_FORMAT },
      { test: (v) => v.length >= 5, message: 'Слишком короткий nickname' },
      { test: (v) => v.length <= 20, message: 'Слишком длинный nickname' },
    ]),
  checkName: () => ordered([{ test: (v) => regex.name.test(v), message: BAD_FORMAT }]),
  checkEmail: () => ordered([{ test: (v) => v === '' || EMAIL.test(v), message: BAD_FORMAT }]),
  checkPhone: (message?: string) =>
    ordered([
      { test: (v) => v.length > 0, message: message || REQUIRED },
      { test: (v) => PHONE.test(v), message: 'Неверный формат номера' },
    ]),
  checkNumber: () => yup.number(),
};

export type YupSchemas = typeof yupSchemas;

export function useYup(): YupSchemas {
  return yupSchemas;
}

export default useYup;
