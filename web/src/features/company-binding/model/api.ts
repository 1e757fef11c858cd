import { useMutation, useQueryClient } from '@tanstack/react-query';
import { axiosClient } from '@/shared/lib/axios-client';
import { viewerKeys } from '@/entities/viewer';

/** Joining and leaving a company's workspace by a corporate e-mail. */
export const bindingApi = {
  handleSendCode() {
    return useMutation({
      mutationFn: (identifier: string) => axiosClient.post('/api/v2/ldap/send-activation-code', { identifier }),
    });
  },

  /** Resolves once the profile has been fetched again, so the new company can be shown at once. */
  handleBind() {
    const queryClient = useQueryClient();
    return useMutation({
      mutationFn: (body: { identifier: string; code: string }) => axiosClient.post('/api/v2/ldap/bind', body),
      onSuccess: () => queryClient.invalidateQueries({ queryKey: viewerKeys.viewer }),
    });
  },

  /** The caller reloads the window afterwards: every company screen goes with it. */
  handleUnbind() {
    return useMutation({
      mutationFn: (company_id: number) => axiosClient.delete('/api/v2/user/unbind-from-company', { company_id }),
    });
  },
};
