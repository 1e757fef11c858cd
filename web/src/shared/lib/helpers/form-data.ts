export function getFormData(name: 'images' | 'avatar' | string, file: Blob): FormData {
  const body = new FormData();
  body.append(name, file);
  return body;
}

const isEmpty = (v: unknown) => v === '' || v === 0 || v === null || v === undefined;

/** A copy without empty text, 0, null and absent fields; booleans stay. */
export function returnKeysWithValue<T extends Record<string, unknown>>(record: T): Partial<T> {
  const out: Partial<T> = {};
  for (const key of Object.keys(record) as (keyof T)[]) {
    if (!isEmpty(record[key])) out[key] = record[key];
  }
  return out;
}

const part = (v: unknown): string | Blob => (v instanceof Blob ? v : typeof v === 'boolean' ? (v ? '1' : '0') : String(v));

export function objectToFormData(record: Record<string, unknown>): FormData {
  const body = new FormData();
  const filled = returnKeysWithValue(record);
  for (const [key, value] of Object.entries(filled)) {
    if (key === 'avatar') body.append(key, value as Blob);
    else if (Array.isArray(value)) value.forEach((item) => body.append(`${key}[]`, part(item)));
    else body.append(key, part(value));
  }
  return body;
}
