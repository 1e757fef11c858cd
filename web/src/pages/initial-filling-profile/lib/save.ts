import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { axiosClient } from '@/shared/lib/axios-client';
import { viewerKeys, type EditProfileBody } from '@/entities/viewer';

/**
 * The nickname's save does not fetch the profile itself: with a nickname stored while the window is still on
 * the first step's path, the routing gate would take the window away to the chats. The next step fetches it.
 */
export function useSaveWithoutRefetch() {
  return useMutation({ mutationFn: (body: EditProfileBody) => axiosClient.patch('/api/v2/user', body) });
}

/** Every later step starts from a fresh profile answer. */
export function useFreshProfile() {
  const queryClient = useQueryClient();
  useEffect(() => {
    void queryClient.invalidateQueries({ queryKey: viewerKeys.viewer });
  }, [queryClient]);
}
