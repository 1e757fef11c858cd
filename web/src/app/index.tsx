import moment from 'moment';
import 'moment/locale/ru';
import { createRoot } from 'react-dom/client';
import { appService } from '@/entities/app';
import { dropQueryCache, queryClient } from '@/shared/configs/query-client';
import { getSocketConnection } from '@/shared/hooks/use-web-socket/socket';
import { axiosClient } from '@/shared/lib/axios-client';
import { Commands } from '@/shared/lib/host';
import { App } from './App';

// The imports above fixed the endpoints and the host flag and created the stores and the client.
appService.registerHostDeviceName(() => Commands.getDeviceName());
// a signed-out page must not start the next account from this one's cache
axiosClient.onSignedOut(() => dropQueryCache(queryClient));
getSocketConnection();
moment.locale('ru');

createRoot(document.getElementById('root')!).render(<App />);
