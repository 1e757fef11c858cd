import { appService } from '@/entities/app';
import { dropQueryCache, queryClient } from '@/shared/configs/query-client';
import { axiosClient } from '@/shared/lib/axios-client';
import { Commands } from '@/shared/lib/host';

let wired = false;

/** Connects the core modules to the host bridge and the query cache, once per page. */
export function wireCore() {
  if (wired) return;
  wired = true;
  appService.registerHostDeviceName(() => Commands.getDeviceName());
  // a signed-out page must not start the next account from this one's cache
  axiosClient.onSignedOut(() => dropQueryCache(queryClient));
}
