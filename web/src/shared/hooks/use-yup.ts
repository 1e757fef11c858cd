import type * as Yup from 'yup';
import { loadOnce } from '@/shared/lib/helpers/load-once';
import { regex } from '@/shared/lib/helpers/regex';

type YupModule = typeof Yup;

/** A field's rules: checked by the validation library, fetched the first time a field is checked. */
export type FieldRules = { validate(value: unknown): Promise<unknown>; isValid(value: unknown): Promise<boolean> };

const loadYup = loadOnce(() => import('yup'));

/** Fetches the validation library ahead of the first check (in idle time). */
export const preloadFieldRules = (): Promise<unknown> => loadYup();

// The library is not needed to draw a screen, only to check what is typed: it stays out of the
// first script and each schema is built once, on its first check.
function lazy(build: (yup: YupModule) => { validate(value: unknown): Promise<unknown> }): FieldRules {
  let schema: { validate(value: unknown): Promise<unknown> } | undefined;
  return {
    async validate(value) {
      schema ??= build(await loadYup());
      return schema.validate(value);
    },
    async isValid(value) {
      return this.validate(value).then(
        () => true,
        () => false,
      );
    },
  };
}

const REQUIRED = 'Поле обязательно для заполнения';
const BAD_FORMAT = 'Неверный формат';

const EMAIL =
  /^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.(?:[a-zA-Z]{2}|com|org|net|edu|gov|mil|biz|info|mobi|name|aero|asia|jobs|museum)$/;
const PHONE = /\(?([0-9]{3})\)?([ .-]?)([0-9]{3})\2([0-9]{4})/;

// Each chain stops at its first failing rule, so a field shows the rule that comes first.
const ordered = (rules: { test: (v: string) => boolean; message: string }[]) =>
  lazy((yup) =>
    yup.string().test('ordered', '', function check(value) {
      const text = value ?? '';
      for (const rule of rules) {
        if (!rule.test(text)) return this.createError({ message: rule.message });
      }
      return true;
    }),
  );

export const yupSchemas = {
  required: (message?: string) => lazy((yup) => yup.string().required(message || REQUIRED)),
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
  checkNumber: () => lazy((yup) => yup.number()),
};

export type YupSchemas = typeof yupSchemas;

export function useYup(): YupSchemas {
  return yupSchemas;
}

export default useYup;
