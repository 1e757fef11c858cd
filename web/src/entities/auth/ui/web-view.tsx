import { useEffect, useState } from 'react';
import { debounce } from '@/shared/lib/helpers';
import { Button, Title } from '@/shared/ui';
import locationPicture from '../assets/location.png';
import { askPositionEarly, exchangeDeps, startDeps } from '../lib/bindings';
import { exchangeCode, readCallback, startSignIn } from '../lib/service';
import styles from './web-view.module.css';

type Phase = 'idle' | 'location' | 'failed' | 'unavailable';

// One exchange per load of the return page, however often the view renders.
const runExchange = debounce((code: string, attempt: Parameters<typeof exchangeCode>[2], report: (p: Phase) => void) => {
  void exchangeCode(exchangeDeps(), code, attempt).then((outcome) => {
    if (outcome === 'signed-in') window.location.assign('/main');
    else if (outcome === 'restart') begin(report);
    else report('failed');
  });
}, 1000);

let started = false;

function begin(report: (p: Phase) => void) {
  if (!startSignIn(startDeps())) report('unavailable');
}

/** The sign-in: no form of its own, the backend's page is the form. */
export function webView() {
  const [phase, setPhase] = useState<Phase>('idle');

  useEffect(() => {
    if (started) return;
    started = true;
    if (window.location.pathname !== '/callback') {
      begin(setPhase);
      return;
    }
    navigator.permissions
      ?.query({ name: 'geolocation' })
      .then((status) => status.state === 'prompt' && setPhase((p) => (p === 'idle' ? 'location' : p)))
      .catch(() => {});
    const result = readCallback(window.location.search, sessionStorage);
    if (!result) {
      begin(setPhase);
      return;
    }
    askPositionEarly();
    runExchange(result.code, result.attempt, setPhase);
  }, []);

  if (phase === 'location') {
    return <img className={styles.location} src={locationPicture} alt="" />;
  }
  if (phase === 'failed' || phase === 'unavailable') {
    return (
      <div className={styles.failure} role="alert">
        <Title variant="H2" textAlign="center">{phase === 'failed' ? 'Не удалось войти' : 'Вход здесь недоступен'}</Title>
        <Title variant="H4R" primary={false} textAlign="center" textWrap>
          {phase === 'failed'
            ? 'Сервер не ответил. Проверьте соединение и попробуйте снова.'
            : 'Эта страница открыта с адреса, для которого вход не настроен.'}
        </Title>
        {phase === 'failed' && (
          <Button onClick={() => begin(setPhase)} variant="primary">
            Попробовать снова
          </Button>
        )}
      </div>
    );
  }
  return null;
}

export const WebView = webView;

/** Lets a test start the view afresh as if the page had loaded again. */
export function resetWebViewForTests() {
  started = false;
}
