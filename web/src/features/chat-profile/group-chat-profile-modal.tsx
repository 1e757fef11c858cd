import { useState } from 'react';
import { openCreateMeet } from '@/entities/call';
import { chatApi, chatProxy, chatService, type ChatProxy } from '@/entities/chat';
import { useRouter } from '@/shared/hooks/use-router';
import { Avatar, Button, ContextMenu, Icons, Modal, Title } from '@/shared/ui';
import { ChatProfileContentView } from './chat-profile-content';
import { pathOfChatsTab, type MemberRow } from './rules';
import { chatDialogsStore } from './store';
import { useChatMute } from './use-mute';
import styles from './chat-profile.module.css';

export type GroupChatProfileModalViewTypes = {
  chat: ChatProxy | null;
  call: () => void;
  mute: () => void;
  leave: () => void;
  edit: () => void;
  addMembers: () => void;
  openMember: (row: MemberRow) => void;
  removeMember: (row: MemberRow) => void;
};

export function GroupChatProfileModalView({ chat, call, mute, leave, edit, addMembers, openMember, removeMember }: GroupChatProfileModalViewTypes) {
  const [menu, setMenu] = useState(false);
  const isOwner = !!chat?.isOwner;
  return (
    <div className={styles.dialog} data-testid="group-profile">
      <div className={styles.top}>
        <Avatar img={chat?.avatar} name={chat?.name} size={145} />
        <div className={styles.actions}>
          <Button variant="shadow" height={44} aria-label="Позвонить" onClick={call}>
            <Icons variant="call" />
          </Button>
          <Button variant="shadow" height={44} aria-label={chat?.is_muted ? 'Включить уведомления' : 'Выключить уведомления'} aria-pressed={!!chat?.is_muted} onClick={mute}>
            <Icons variant={chat?.is_muted ? 'unmute' : 'mute'} />
          </Button>
          <Button variant="shadow" height={44} aria-label="Покинуть чат" onClick={leave}>
            <Icons variant="logout" />
          </Button>
          {isOwner && (
            <div className={styles.more}>
              <Button variant="shadow" height={44} aria-label="Ещё" onClick={() => setMenu((v) => !v)}>
                <Icons variant="more" />
              </Button>
              <ContextMenu
                visible={menu}
                clickAway={() => setMenu(false)}
                items={[{ id: 'edit', title: 'Редактировать', icon: <Icons variant="edit" />, callback: () => (setMenu(false), edit()) }]}
              />
            </div>
          )}
        </div>
      </div>
      <div className={styles.nameRow}>
        <Title variant="H2" textWrap>
          <span data-testid="chat-name">{chat?.name}</span>
        </Title>
        {chat && !chat.is_personal && <span className={styles.tag}>ZQJ</span>}
      </div>
      <Title variant="H4M" primary={false}>
        <span data-testid="chat-subtitle">{chat?.subtitle}</span>
      </Title>
      <hr className={styles.divider} />
      <span className={styles.label}>Описание</span>
      <Title variant="H4M" textWrap>
        <span data-testid="chat-description">{chat?.description}</span>
      </Title>
      <ChatProfileContentView chat={chat} group isOwner={isOwner} addMembers={addMembers} openMember={openMember} removeMember={removeMember} />
    </div>
  );
}

function GroupProfileBody() {
  const { pathname, navigate } = useRouter();
  const chatId = chatService.getOpenChatId(pathname);
  const { data } = chatApi.handleGetChat({ chatId });
  const chat = chatProxy(data?.data?.data);
  const mute = useChatMute();
  const leave = chatApi.handleLeaveChat();
  const removePersonal = chatApi.handleRemoveMemberFromPersonal();
  const removeCompany = chatApi.handleRemoveMemberFromCompany();
  const flags = chatDialogsStore.getState();
  const type = chat?.is_personal ? 'personal' : 'company';

  const confirmLeave = Modal.useConfirm((yes) => {
    if (!yes || !chat) return;
    leave.mutate(
      { chatId: chat.id, type, companyId: chat.company_id },
      {
        onSuccess: () => {
          flags.groupProfile.set(false);
          navigate(pathOfChatsTab(pathname));
        },
      },
    );
  });
  const confirmRemove = Modal.useConfirm<MemberRow>((yes, row) => {
    if (!yes || !row || !chat) return;
    if (chat.is_personal) removePersonal.mutate({ chatId: chat.id, user_ids: [row.id] });
    else removeCompany.mutate({ chatId: chat.id, employee_ids: [row.id] });
  });

  return (
    <>
      <GroupChatProfileModalView
        chat={chat}
        call={() => chat && openCreateMeet(chat)}
        mute={() => chat && mute(chat)}
        leave={() => confirmLeave.open(undefined, { title: 'Покинуть чат', okText: 'Покинуть', closeText: 'Отмена' })}
        edit={() => flags.editChat.set(true)}
        addMembers={() => flags.addMembers.set(true)}
        openMember={(row) => flags.privateProfile.set(row.user ? { user: row.user } : { employee: row.employee! })}
        removeMember={(row) => confirmRemove.open(row, { title: `Удалить ${row.name} из чата`, okText: 'Удалить', closeText: 'Отмена' })}
      />
      <Modal.Confirm {...confirmLeave} />
      <Modal.Confirm {...confirmRemove} />
    </>
  );
}

/** The profile of the route's group: members, media, mute, leave, call and, for its owner, editing. */
export function GroupChatProfileModal() {
  const open = chatDialogsStore.use.groupProfile();
  return (
    <Modal isOpen={open.value} close={() => open.set(false)} centered={false}>
      <GroupProfileBody />
    </Modal>
  );
}
