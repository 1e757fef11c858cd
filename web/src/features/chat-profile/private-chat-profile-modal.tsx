import { useQueryClient } from '@tanstack/react-query';
import { useRef } from 'react';
import { openCreateMeet } from '@/entities/call';
import { chatApi, chatKeys, chatProxy, chatService, type Chat, type ChatProxy } from '@/entities/chat';
import { CompanyCardView, employeeProxy, type EmployeeProxy } from '@/entities/company';
import { userProxy, UserInfoView, type UserProxy } from '@/entities/user';
import { useRouter } from '@/shared/hooks/use-router';
import { Avatar, Button, Icons, Modal, Title } from '@/shared/ui';
import type { BaseIconsVariants } from '@/shared/ui/icons/base-icons';
import { ChatProfileContentView } from './chat-profile-content';
import { pathOfChatsTab } from './rules';
import { chatDialogsStore } from './store';
import { useChatMute } from './use-mute';
import styles from './chat-profile.module.css';

export type PrivateChatProfileModalViewTypes = {
  user: UserProxy | null;
  employee: EmployeeProxy | null;
  chat: ChatProxy | null;
  own: boolean;
  /** someone without an account has no chat to write in nor a call to take */
  reachable: boolean;
  /** the looked-up chat is the one the window shows */
  isOpenChat: boolean;
  call: () => void;
  write: () => void;
  mute: () => void;
  remove: () => void;
};

export function PrivateChatProfileModalView({ user, employee, chat, own, reachable, isOpenChat, call, write, mute, remove }: PrivateChatProfileModalViewTypes) {
  const fullName = user?.full_name || employee?.full_name || '';
  const buttons: Array<{ icon: BaseIconsVariants; label: string; onClick: () => void; hidden?: boolean }> = [
    { icon: 'call', label: 'Позвонить', onClick: call },
    { icon: 'chat', label: 'Написать', onClick: write, hidden: isOpenChat },
    { icon: chat?.is_muted ? 'unmute' : 'mute', label: chat?.is_muted ? 'Включить уведомления' : 'Выключить уведомления', onClick: mute },
    { icon: 'delete', label: 'Удалить чат', onClick: remove },
  ];
  const company = employee?.companies?.[0];
  return (
    <div className={styles.dialog} data-testid="private-profile">
      <div className={styles.top}>
        <Avatar img={user?.avatar || employee?.avatar} name={fullName} size={145} />
        {!own && reachable && (
          <div className={styles.actions}>
            {buttons
              .filter((b) => !b.hidden)
              .map((b) => (
                <Button key={b.label} variant="shadow" height={44} aria-label={b.label} onClick={b.onClick}>
                  <Icons variant={b.icon} />
                </Button>
              ))}
          </div>
        )}
      </div>
      <div className={styles.nameRow}>
        <Title variant="H2" textWrap>
          <span data-testid="chat-name">{own ? 'Вы' : chat?.name || fullName}</span>
        </Title>
        {!own && !chat?.is_personal && <span className={styles.tag}>ZQJ</span>}
      </div>
      {!own && (
        <Title variant="H4M" primary={false}>
          {chat?.subtitle}
        </Title>
      )}
      <hr className={styles.divider} />
      {user && <UserInfoView user={user} hiddenEmail />}
      {employee && company && (
        <CompanyCardView
          title={company.name}
          avatar={company.avatar}
          subtitle={employee.departments?.[0]?.name ?? ''}
          status={employee.status}
          position={employee.position}
          visibleArrow={false}
          width="100%"
        />
      )}
      {!own && <ChatProfileContentView chat={chat} />}
    </div>
  );
}

function PrivateProfileBody({ close }: { close: () => void }) {
  const input = chatDialogsStore.use.privateProfile().value;
  const { pathname, navigate, params } = useRouter();
  const qc = useQueryClient();
  const employee = employeeProxy(input && 'employee' in input ? input.employee : null);
  const user = userProxy(input && 'user' in input ? input.user : null) ?? employee?.userProxy ?? null;
  const byUser = chatApi.handleGetChatWithUser({ userId: input && 'user' in input ? input.user.id : null });
  const byEmployee = chatApi.handleGetChatWithEmployee({ employeeId: employee?.id ?? null });
  const found = (employee ? byEmployee.data : byUser.data) ?? null;
  const chat = chatProxy(found);
  const own = !employee ? !!user?.viewer : !!employee.viewer;
  const createPersonal = chatApi.handleCreatePersonalChat();
  const createCompany = chatApi.handleCreateCompanyChat();
  const mute = useChatMute(employee ? chatKeys.withEmployee(employee.id) : user ? chatKeys.withUser(user.id) : null);
  const del = chatApi.handleDeleteChat();
  const writing = useRef(false);
  // with no company in the address, the employee's chat belongs to their own company
  const routeCompanyId = Number(params.company_id) || null;
  const companyId = routeCompanyId ?? chat?.company_id ?? employee?.companies?.[0]?.id ?? null;

  const goTo = (c: Chat) => {
    close();
    navigate(employee ? `/chats/company/${c.company_id || companyId}/chat/${c.id}` : `/chats/personal/chat/${c.id}`);
  };

  const write = async () => {
    if (chat) return goTo(chat);
    if (writing.current) return;
    writing.current = true;
    try {
      let made: Chat | null | undefined;
      if (employee) {
        if (!companyId) return;
        made = (await createCompany.mutateAsync({ companyId, body: { employee_ids: [employee.id], is_group: false } })).data?.data;
        if (made) qc.setQueryData(chatKeys.withEmployee(employee.id), { status: 200, data: { data: made } });
      } else if (user) {
        made = (await createPersonal.mutateAsync({ user_ids: [user.id], is_group: false })).data?.data;
        if (made) qc.setQueryData(chatKeys.withUser(user.id), { status: 200, data: { data: made } });
      }
      if (made) goTo(made);
    } catch {
      // nothing was made; the profile stays
    } finally {
      writing.current = false;
    }
  };

  const confirmDelete = Modal.useConfirm((yes) => {
    if (!yes || !chat) return;
    del.mutate(
      { chatId: chat.id, type: chat.is_personal ? 'personal' : 'company', companyId: chat.company_id },
      {
        onSuccess: () => {
          qc.removeQueries({ queryKey: employee ? chatKeys.withEmployee(employee.id) : chatKeys.withUser(user?.id ?? 0) });
          close();
          navigate(pathOfChatsTab(pathname));
        },
      },
    );
  });

  return (
    <>
      <PrivateChatProfileModalView
        user={user}
        employee={employee}
        chat={chat}
        own={own}
        reachable={!!user}
        isOpenChat={!!chat && chat.id === chatService.getOpenChatId(pathname)}
        call={() => chat && openCreateMeet(chat)}
        write={() => void write()}
        mute={() => chat && mute(chat)}
        remove={() => chat && confirmDelete.open(undefined, { title: 'Удалить чат', okText: 'Удалить', closeText: 'Отмена' })}
      />
      <Modal.Confirm {...confirmDelete} />
    </>
  );
}

/** The profile of one person: their details, the private chat with them and its media. */
export function PrivateChatProfileModal() {
  const slice = chatDialogsStore.use.privateProfile();
  const close = () => slice.set(null);
  return (
    <Modal isOpen={!!slice.value} close={close} centered={false}>
      <PrivateProfileBody close={close} />
    </Modal>
  );
}
