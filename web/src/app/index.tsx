import { createRoot } from 'react-dom/client';
import { queryClient, usePersister } from '@/shared/configs/query-client';
import { preloadFieldRules } from '@/shared/hooks/use-yup';
import { loadAxios } from '@/shared/lib/axios-client';
import { loadMoment } from '@/shared/lib/helpers';
import { loadMotionEngine } from '@/shared/lib/motion';
import { loadSlider } from '@/shared/ui';
import { App } from './App';
import { preloadChatPanes, showsChatPanes } from './routing/routes';
import { startSocket, wireCore } from './wiring';

// The imports above fixed the endpoints and the host flag and created the stores and the query client.
// the animation engine comes as a script of its own, fetched while the first screen is drawn
void loadMotionEngine();
wireCore();
// the saved screen travels from disk while the scripts set up and the first render runs
usePersister(queryClient).prefetch();
startSocket();
// the date library (switched to Russian as it arrives) is not needed for the cached list's first paint
void loadMoment().catch(() => {}); // a screen that needs it asks again
// a start in an open chat needs its code now; the list alone gets it in idle time below
if (showsChatPanes(window.location.pathname, window.location.search)) void preloadChatPanes().catch(() => {});

createRoot(document.getElementById('root')!).render(<App />);
// the cached screen is drawn without a request; the HTTP library follows it for the first one
void loadAxios().catch(() => {}); // the first request asks again

// What the first screen does without is fetched once the page is idle, so it is there when first used.
const whenIdle = (run: () => void) =>
  typeof requestIdleCallback === 'function' ? requestIdleCallback(run, { timeout: 5000 }) : setTimeout(run, 2000);
whenIdle(() => {
  // a failed fetch in idle time is only a missed head start: the first use fetches again
  void import('wavesurfer.js').catch(() => {});
  void preloadFieldRules().catch(() => {});
  void loadSlider().catch(() => {});
  void preloadChatPanes().catch(() => {}); // a failure is shown, with its retry, where a pane is drawn
});
