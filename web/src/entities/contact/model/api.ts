import { queryOptions, useMutation, useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { axiosClient, httpHandlers, type ResponseRecord } from '@/shared/lib/axios-client';
import { contactKeys } from '../lib/constants';
import { announceContactsChanged, listenToContactChanges } from '../lib/sync';
import type { Contact, CreateContactBody, UpdateContactNameBody } from './types';

type Envelope<T> = { data: T };

function record<T>(r: ResponseRecord<T> | null): ResponseRecord<T> {
  if (!r) throw new Error('signed out');
  return { status: r.status, data: r.data };
}

const selectData = <T,>(r: ResponseRecord<Envelope<T>>) => httpHandlers.response(r).data?.data;

export const contactQueries = {
  contact: (contactId: number | string | null | undefined) =>
    queryOptions({
      queryKey: contactKeys.contact(Number(contactId)),
      queryFn: async () => record(await axiosClient.get<Envelope<Contact>>(`/api/v2/contacts/${contactId}`)),
      enabled: !!contactId && Number.isFinite(Number(contactId)),
      staleTime: Infinity,
    }),
  contacts: (type: 'registered' = 'registered') =>
    queryOptions({
      queryKey: contactKeys.contacts,
      queryFn: async () => record(await axiosClient.get<Envelope<Contact[]>>(`/api/v2/contacts/${type}`)),
      staleTime: Infinity,
    }),
};

/** A mutation that, once it succeeded, makes its cache edits here and in the other windows. */
function useContactMutation<I>(send: (input: I) => Promise<unknown>, after: (qc: QueryClient, input: I) => Promise<unknown>) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: async (input: I) => {
      const answer = await send(input);
      await after(qc, input);
      announceContactsChanged();
      return answer;
    },
  });
}

const invalidateList = (qc: QueryClient) => qc.invalidateQueries({ queryKey: contactKeys.contacts });

export const contactApi = {
  handleGetContact: ({ contactId }: { contactId: number | string | null | undefined }) => {
    listenToContactChanges();
    return useQuery({ ...contactQueries.contact(contactId), select: (r) => selectData(r) ?? null });
  },
  handleGetContacts: ({ type = 'registered' }: { type?: 'registered' } = {}) => {
    listenToContactChanges();
    return useQuery({ ...contactQueries.contacts(type), select: (r) => selectData(r) ?? [] });
  },
  handleCreateContact: () =>
    useContactMutation(
      (body: CreateContactBody) =>
        axiosClient.post('/api/v2/contacts/create', {
          first_name: body.first_name,
          ...(body.last_name ? { last_name: body.last_name } : {}),
          phone: body.phone,
        }),
      invalidateList,
    ),
  handleUpdateName: () =>
    useContactMutation(
      (body: UpdateContactNameBody) => axiosClient.post('/api/v2/contacts/change-name', body),
      (qc) => Promise.all([invalidateList(qc), qc.invalidateQueries({ queryKey: contactKeys.anyContact })]),
    ),
  handleDeleteContact: () =>
    useContactMutation(
      ({ contactId }: { contactId: number }) => axiosClient.delete('/api/v2/contacts', { contact_ids: [contactId] }),
      invalidateList,
    ),
  handleMuteContact: () =>
    useContactMutation(
      ({ contactId, mute }: { contactId: number; mute: boolean }) =>
        axiosClient.post(`/api/v2/contacts/${contactId}/mute`, { data: { contact_ids: [contactId] } }, { params: { mute: mute ? 1 : 0 } }),
      (qc, { contactId }) => qc.invalidateQueries({ queryKey: contactKeys.contact(contactId) }),
    ),
};
