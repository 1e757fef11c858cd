import { useMemo, useState } from 'react';
import { useArray } from '@/shared/hooks';
import { getRandomString } from '@/shared/lib/helpers';
import { Modal, type CardTypes } from '@/shared/ui';
import { chatApi, chatProxy } from '@/entities/chat';
import { callStore, CreateCallModalView, ROOM_ID_LENGTH, useCall } from '@/entities/call';
import { employeeProxy } from '@/entities/company';
import { userProxy } from '@/entities/user';
import { viewerStore } from '@/entities/viewer';

function PickerContent({ chatId, close }: { chatId: number; close: () => void }) {
  const { createGroupCall } = useCall();
  const viewerId = Number(viewerStore.use.viewer().value?.id ?? 0);
  const { data } = chatApi.handleGetChat({ chatId });
  const chat = useMemo(() => chatProxy(data?.data?.data ?? null), [data]);
  const selectedUsers = useArray<CardTypes.CardListItem>({ multiple: true });
  const [pressed, setPressed] = useState(false);

  const members = useMemo<CardTypes.CardListItem[]>(() => {
    if (!chat) return [];
    if (chat.is_personal) {
      return (chat.members ?? [])
        .filter((u) => u.id !== viewerId)
        .map((u) => {
          const p = userProxy(u);
          return { id: u.id, title: p?.full_name ?? '', subtitle: p?.networkStatus ?? '', img: u.avatar ?? '' };
        });
    }
    return (chat.employee_members ?? [])
      .filter((e) => e.user && e.user.id !== viewerId)
      .map((e) => {
        const p = employeeProxy(e);
        const user = e.user ? userProxy(e.user) : null;
        return { id: e.user!.id, title: p?.full_name ?? '', subtitle: user?.networkStatus || 'Не зарегестрирован', img: e.avatar ?? '' };
      });
  }, [chat, viewerId]);

  const createMeet = () => {
    if (!chat || pressed || !selectedUsers.array.length) return;
    setPressed(true);
    void createGroupCall(
      {
        avatar: '',
        name: '',
        chatId: chat.id,
        initiatorId: viewerId,
        callId: 0,
        roomId: getRandomString(ROOM_ID_LENGTH),
        users_ids: selectedUsers.array.map((u) => Number(u.id)),
      },
      close,
    ).then((ok) => {
      // a failed request lets the user try again
      if (!ok) setPressed(false);
    });
  };

  return (
    <CreateCallModalView
      chat={chat}
      members={members}
      selectedUsers={selectedUsers}
      createMeet={createMeet}
      disabledDtn={pressed || !selectedUsers.array.length}
    />
  );
}

/** The group-call picker: opens for a group call in `createCall`, and clears it when it closes. */
export function CreateMeetModal() {
  const createCall = callStore.use.createCall();
  const isOpen = !!createCall.value?.isGroup;
  const close = () => createCall.clear();
  return (
    <Modal isOpen={isOpen} close={close} centered={false}>
      {isOpen && createCall.value && <PickerContent key={createCall.value.roomId} chatId={createCall.value.chatId} close={close} />}
    </Modal>
  );
}
