import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { axiosClient, type ResponseRecord } from '@/shared/lib/axios-client';
import { getFormData } from '@/shared/lib/helpers';
import { viewerStore } from './store';
import type { EditProfileBody, ProfileAnswer, Session } from './types';

export const viewerKeys = {
  viewer: ['get-viewer'] as const,
  sessions: ['get-sessions'] as const,
};

type Envelope<T> = { data: T };

function useInvalidate(key: readonly string[]) {
  const queryClient = useQueryClient();
  return () => queryClient.invalidateQueries({ queryKey: key });
}

export const viewerApi = {
  /** The profile, while an access token is held; selects the profile answer. */
  handleGetViewer() {
    const tokens = viewerStore.use.tokens().value;
    return useQuery({
      queryKey: viewerKeys.viewer,
      queryFn: () => axiosClient.get<Envelope<ProfileAnswer>>('/api/v2/profile'),
      staleTime: Infinity,
      enabled: !!tokens?.access_token,
      select: (res: ResponseRecord<Envelope<ProfileAnswer>>) => res.data?.data,
    });
  },

  handleEditProfile() {
    const onSuccess = useInvalidate(viewerKeys.viewer);
    return useMutation({ mutationFn: (body: EditProfileBody) => axiosClient.patch('/api/v2/user', body), onSuccess });
  },

  handleAddAvatar() {
    const onSuccess = useInvalidate(viewerKeys.viewer);
    return useMutation({
      mutationFn: (file: Blob) => axiosClient.post('/api/v2/user/avatar', getFormData('images', file)),
      onSuccess,
    });
  },

  /** Clears the birth date. */
  handClearBirthday() {
    const onSuccess = useInvalidate(viewerKeys.viewer);
    return useMutation({ mutationFn: () => axiosClient.post('/api/v2/user/birth'), onSuccess });
  },

  handleLogout() {
    return useMutation({ mutationFn: () => axiosClient.post('/api/v2/logout') });
  },

  handleDeleteAccount() {
    return useMutation({ mutationFn: () => axiosClient.delete('/api/v2/user') });
  },

  handleGetAllSessions(enabled = true) {
    return useQuery({
      queryKey: viewerKeys.sessions,
      queryFn: () => axiosClient.get<Envelope<Session[]>>('/api/v2/sessions/all'),
      staleTime: Infinity,
      enabled,
      select: (res: ResponseRecord<Envelope<Session[]>>) => res.data?.data,
    });
  },

  handleDeleteSessions() {
    const onSuccess = useInvalidate(viewerKeys.sessions);
    return useMutation({
      mutationFn: (session_ids: string[]) => axiosClient.delete('/api/v2/sessions/by-ids', { session_ids }),
      onSuccess,
    });
  },
};
