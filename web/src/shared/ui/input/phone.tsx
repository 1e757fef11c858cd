import cn from 'classnames';
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import Icons from '../icons';
import { PHONE_CODE, acceptsPhone } from './filters';
import type { UseReturnedType } from './use-input';
import styles from './input.module.css';

export type PhoneProps = Partial<Pick<UseReturnedType, 'value' | 'onChange' | 'onFocus' | 'callbackPhone' | 'errorTitle'>>;

export function Phone({ value = '', onChange, onFocus, callbackPhone, errorTitle }: PhoneProps) {
  const [focused, setFocused] = useState(false);
  const report = useRef(callbackPhone);
  report.current = callbackPhone;

  // at mount and after every change of the number
  useEffect(() => {
    report.current?.(PHONE_CODE + value);
  }, [value]);

  const change = (e: ChangeEvent<HTMLInputElement>) => {
    if (!acceptsPhone(e.target.value)) return;
    onChange?.(e);
  };

  return (
    <div className={styles.wrapper}>
      <div className={cn(styles.phoneRow, { [styles.phoneFocused]: focused })}>
        <div className={styles.country} tabIndex={0} onFocus={() => setFocused(true)} onBlur={() => setFocused(false)}>
          <Icons.Countries variant="russia" size={24} />
          {PHONE_CODE}
        </div>
        <input
          className={styles.phoneField}
          type="tel"
          inputMode="numeric"
          autoComplete="tel-national"
          aria-label="Номер телефона"
          placeholder="(999) 000-00-00"
          maxLength={10}
          value={value}
          onChange={change}
          onFocus={() => {
            setFocused(true);
            onFocus?.();
          }}
          onBlur={() => setFocused(false)}
        />
      </div>
      {errorTitle && (
        <div className={styles.phoneError} role="alert">
          {errorTitle}
        </div>
      )}
    </div>
  );
}
