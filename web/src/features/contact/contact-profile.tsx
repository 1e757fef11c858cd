import { motion } from '@/shared/lib/motion';
import { chatApi, chatKeys } from '@/entities/chat';
import { contactApi, contactProxy, ContactProfileView } from '@/entities/contact';
import { useRouter } from '@/shared/hooks/use-router';
import { Modal } from '@/shared/ui';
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
      { onSuccess: () => navigate('/contacts/personal') },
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
          mute: () => contact && !mute.isPending && mute.mutate({ contactId: contact.id, mute: !contact.muted }),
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
