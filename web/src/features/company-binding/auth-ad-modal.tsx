import { useEffect, useRef, useState } from 'react';
import { useReverseTimer, useYup } from '@/shared/hooks';
import { failureText } from '@/shared/lib/helpers';
import { isAxiosError } from '@/shared/lib/axios-client';
import { Input, Modal, type ModalTypes } from '@/shared/ui';
import { bindingApi } from './model/api';
import { AuthAdView, type BindingStep } from './ui/auth-ad-view';

export type AccountPayload = { companyId: number | null; successRegister?: boolean };

type Props = {
  modal: ModalTypes.UseReturnedType<unknown>;
  /** opens the corporate account dialog for the company just joined */
  openAccount: (payload: AccountPayload) => void;
};

const RESEND_SECONDS = 30;

/** True when the backend refused the code itself; only then does the code field read "Неверный код". */
export function isCodeRefusal(error: unknown): boolean {
  const status = isAxiosError(error) ? error.response?.status : undefined;
  return status === 400 || status === 422;
}

function BindingSteps({ openAccount }: Pick<Props, 'openAccount'>) {
  const yup = useYup();
  const [step, setStep] = useState<BindingStep>('sendCode');
  const email = Input.use({ yupSchema: yup.checkEmail(), realtimeValidate: true });
  const code = Input.use({ onlyType: 'number' });
  const timer = useReverseTimer({ seconds: RESEND_SECONDS });
  const sendCode = bindingApi.handleSendCode();
  const bind = bindingApi.handleBind();
  const [sendFailure, setSendFailure] = useState('');
  // a binding that failed for another reason than the code: said in full under the code
  const [bindFailure, setBindFailure] = useState('');

  const send = async () => {
    const { error, value } = await email.asyncValidate();
    if (error || !value) return;
    try {
      await sendCode.mutateAsync(value);
    } catch (e) {
      // the step stays as it is and says why; the button stays usable for another try
      setSendFailure(failureText(e, 'Не удалось отправить код'));
      return;
    }
    setSendFailure('');
    setStep('registration');
    // each opening of the code step, and each new code, waits the full time again
    timer.reset();
    timer.start();
  };

  // the fifth digit sends the code; the same five digits are not sent twice in a row
  const sent = useRef('');
  const { setError } = code;
  useEffect(() => {
    if (step !== 'registration') return;
    setBindFailure('');
    if (code.value.length < 5) {
      sent.current = '';
      return;
    }
    if (sent.current === code.value) return;
    sent.current = code.value;
    bind
      .mutateAsync({ identifier: email.value, code: code.value })
      .then((answer) => {
        const bound = (answer.data as { data?: { companies?: { id?: number }[] } } | undefined)?.data;
        openAccount({ companyId: bound?.companies?.[0]?.id ?? null, successRegister: true });
        setStep('success');
      })
      .catch((e) => (isCodeRefusal(e) ? setError('Неверный код') : setBindFailure(failureText(e, 'Не удалось проверить код'))));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [code.value, step]);

  const secondsLeft = timer.isRunning ? timer.time[0] * 3600 + timer.time[1] * 60 + timer.time[2] : 0;

  return (
    <AuthAdView
      step={step}
      sendCode={{ email, sending: sendCode.isPending, failure: sendFailure, onSend: send }}
      registration={{
        email,
        code,
        secondsLeft,
        binding: bind.isPending,
        failure: bindFailure || sendFailure,
        onResend: send,
        onBack: () => {
          code.clear();
          setSendFailure('');
          setBindFailure('');
          setStep('sendCode');
        },
      }}
    />
  );
}

/** The workspace binding: an e-mail, then the code the backend sent to it. */
export function AuthAdModal({ modal, openAccount }: Props) {
  return (
    <Modal {...modal}>
      <BindingSteps openAccount={openAccount} />
    </Modal>
  );
}
