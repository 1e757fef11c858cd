import { Button, Icons, Input, Title, type InputTypes } from '@/shared/ui';
import styles from './binding.module.css';

export type BindingStep = 'sendCode' | 'registration' | 'success';

export type SendCodeProps = {
  email: InputTypes.UseReturnedType;
  sending: boolean;
  /** why the last request for a code failed */
  failure?: string;
  onSend: () => void;
};

function Failure({ text }: { text?: string }) {
  if (!text) return null;
  return (
    <p className={styles.failure} role="alert">
      {text}
    </p>
  );
}

export function SendCode({ email, sending, failure, onSend }: SendCodeProps) {
  return (
    <div className={styles.form}>
      <Title variant="H2" textWrap>
        Введите свою корпоративную почту, чтобы добавить рабочее пространство
      </Title>
      <Input {...email} title="Почта" placeholder="name@company.ru" clearIcon maxLength={200} />
      <Failure text={failure} />
      <Button onClick={onSend} disabled={!email.value || email.error} loading={sending}>
        Добавить
      </Button>
    </div>
  );
}

export type RegistrationProps = {
  email: InputTypes.UseReturnedType;
  code: InputTypes.UseReturnedType;
  /** seconds left before a new code may be asked for */
  secondsLeft: number;
  binding: boolean;
  /** why the last request for a new code failed */
  failure?: string;
  onResend: () => void;
  onBack: () => void;
};

export function Registration({ email, code, secondsLeft, binding, failure, onResend, onBack }: RegistrationProps) {
  return (
    <div className={styles.form}>
      <div>
        <Title variant="H2" textAlign="center">
          Введите код
        </Title>
        <Title variant="H4M" primary={false} textAlign="center" textWrap>
          {`Мы отправили код подтверждения  на ${email.value}`}
        </Title>
      </div>
      <Input {...code} className={styles.code} width={110} placeholder="00000" maxLength={5} inputMode="numeric" aria-label="Код" aria-busy={binding || undefined} />
      <Failure text={failure} />
      <Button variant="secondary" disabled={secondsLeft > 0} onClick={onResend}>
        {secondsLeft > 0 ? `Получить новый код через 00:${secondsLeft}` : 'Получить новый код'}
      </Button>
      <Button variant="secondary" disabled={email.error} onClick={onBack}>
        Назад
      </Button>
    </div>
  );
}

export type AuthAdViewProps = { step: BindingStep; sendCode: SendCodeProps; registration: RegistrationProps };

/** The two steps of the binding; after a success the account dialog speaks instead. */
export function AuthAdView({ step, sendCode, registration }: AuthAdViewProps) {
  if (step === 'success') return null;
  return (
    <div className={styles.dialog}>
      {step === 'sendCode' ? <SendCode {...sendCode} /> : <Registration {...registration} />}
      <Icons.Picture variant="auth-ad" size={260} />
    </div>
  );
}
