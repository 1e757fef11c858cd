import { useEffect, useRef } from 'react';
import { Outlet, useLocation, useNavigate } from 'react-router';
import { useSignOut } from '@/entities/auth';
import { Button, Icons, Modal, Steps } from '@/shared/ui';
import styles from './ui/filling.module.css';

export { InitialFillingProfileStep1 } from './ui/step1';
export { InitialFillingProfileStep2 } from './ui/step2';
export { InitialFillingProfileStep3 } from './ui/step3';

const FIRST_STEP_PATH = '/filling_profile';

/** The step number is the path's last character, or 1. */
export function activeStepOf(pathname: string): number {
  const last = pathname.replace(/\/+$/, '').slice(-1);
  return /\d/.test(last) ? Number(last) : 1;
}

export default function FillingProfilePage() {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const { signOut } = useSignOut();
  // leaving the first step signs out: asked first, since an unfinished profile cannot be used
  const confirm = Modal.useConfirm((yes) => {
    if (yes) void signOut();
  });
  const onFirstStep = pathname.replace(/\/+$/, '') === FIRST_STEP_PATH;
  // the steps share this scrolling page: each one starts at its top, not where the last was left
  const page = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (page.current) page.current.scrollTop = 0;
  }, [pathname]);

  return (
    <div className={styles.page} ref={page}>
      <div className={styles.column}>
        <Button.Circle
          className={styles.back}
          variant="secondary"
          aria-label="Назад"
          onClick={() => (onFirstStep ? confirm.open() : navigate(-1))}
        >
          <Icons variant="arrow-left" />
        </Button.Circle>
        <Steps stepsCount={3} activeStep={activeStepOf(pathname)} />
        <Outlet />
      </div>
      <Modal.Confirm
        {...confirm}
        title="Выйти из аккаунта?"
        subtitle="Профиль не заполнен. Продолжить можно после следующего входа."
        okText="Выйти"
        closeText="Отмена"
      />
    </div>
  );
}
