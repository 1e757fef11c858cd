import moment from 'moment';
import 'moment/locale/ru';
import { createRoot } from 'react-dom/client';
import { queryClient } from '@/shared/configs/query-client';
import { App } from './App';

// Modules are initialised by the imports above: endpoints, host flag, stores, the query client.
void queryClient;
moment.locale('ru');

createRoot(document.getElementById('root')!).render(<App />);
