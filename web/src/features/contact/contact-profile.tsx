import { useQueryClient } from '@tanstack/react-query';
import { motion } from '@/shared/lib/motion';
import { chatApi, chatKeys } from '@/entities/chat';
import { contactApi, contactKeys, contactProxy, ContactProfileView } from '@/entities/contact';
import { useRouter } from '@/shared/hooks/use-router';
import { failureText } from '@/shared/lib/helpers';
import { Modal, Notification } from '@/shared/ui';
import { ChangeNameContactModal } from './change-name-contact-modal';
import { usePrivateChat } from './private-chat';

export function ContactProfile() {
  const { params, navigate } = useRouter();
  const contactId = Number(params.contact_id);
  const { data, isLoading, isError } = contactApi.handleGetContact({ contactId });
  // a contact deleted meanwhile (here or in another window) answers with an error
  const contact = isError ? null : contactProxy(data);
  const userId = contact?.user?.id ?? null;
  const { data: chat } = chatApi.handleGetChatWithUser({ userId });
  const createChat = chatApi.handleCreatePersonalChat();
  const mute = contactApi.handleMuteContact();
  const remove = contactApi.handleDeleteContact();
  const renameModal = Modal.use();
  const qc = useQueryClient();
  const notification = Notification.use();
  const failed = (title: string) => (e: unknown) => notification.error({ title, body: failureText(e, '') || undefined });

  const privateChat = usePrivateChat({
    chat,
    lookupKey: userId ? chatKeys.withUser(userId) : null,
    create: async () => {
      if (!userId) return null;
      const answer = await createChat.mutateAsync({ user_ids: [userId], is_group: false });
      return answer.data?.data;
    },
  });

  const confirmDelete = Modal.useConfirm<number>((yes, id) => {
    if (!yes || !id) return;
    remove.mutate(
      { contactId: id },
      {
        onSuccess: () => {
          // the deleted contact's own entry goes from the history, and its record from the cache,
          // so going back never shows it with live actions
          navigate('/contacts/personal', { replace: true });
          qc.removeQueries({ queryKey: contactKeys.contact(id), exact: true });
        },
        onError: failed('Не удалось удалить контакт'),
      },
    );
  });

  return (
    <motion.div key={contactId} initial={{ opacity: 0 }} animate={{ opacity: 1 }} transition={{ duration: 0.2 }} style={{ height: '100%' }}>
      <ContactProfileView
        contact={contact}
        loading={isLoading}
        actions={{
          audioCall: () => userId && void privateChat.call(),
          videoCall: () => userId && void privateChat.call(),
          getChat: () => userId && void privateChat.open((c) => navigate(`/chats/personal/chat/${c.id}`)),
          mute: () =>
            contact &&
            !mute.isPending &&
            mute.mutate(
              { contactId: contact.id, mute: !contact.muted },
              { onError: failed(contact.muted ? 'Не удалось включить уведомления' : 'Не удалось выключить уведомления') },
            ),
          delete: () =>
            contact &&
            confirmDelete.open(contact.id, {
              title: 'Удалить контакт?',
              subtitle: `${contact.full_name.trim()} пропадёт из ваших контактов`,
              okText: 'Удалить',
              closeText: 'Отмена',
            }),
          openChangeNameModal: () => renameModal.open(),
        }}
      />
      <ChangeNameContactModal modal={renameModal} contact={contact} />
      <Modal.Confirm {...confirmDelete} />
    </motion.div>
  );
}
