import moment from 'moment';
import 'moment/locale/ru';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { startSocket, wireCore } from './wiring';

// The imports above fixed the endpoints and the host flag and created the stores and the query client.
wireCore();
startSocket();
moment.locale('ru');

createRoot(document.getElementById('root')!).render(<App />);
