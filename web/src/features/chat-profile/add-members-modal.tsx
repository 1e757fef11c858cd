import { useEffect, useState } from 'react';
import { chatApi, chatService } from '@/entities/chat';
import { useContacts, type UseContactsReturnType } from '@/entities/contact';
import { useRouter } from '@/shared/hooks/use-router';
import { Button, Input, Modal, Notification, Title } from '@/shared/ui';
import { PeopleListView } from './people-list';
import { choose, type PersonRow } from './rules';
import { chatDialogsStore } from './store';
import styles from './chat-profile.module.css';

export type AddMembersInChatModalViewTypes = {
  tabsAndLists: UseContactsReturnType;
  companyId: number | null;
  choice: PersonRow[];
  pick: (row: PersonRow) => void;
  add: () => void;
  adding: boolean;
};

export function AddMembersInChatModalView({ tabsAndLists, companyId, choice, pick, add, adding }: AddMembersInChatModalViewTypes) {
  const selected = { array: choice, unshiftOrDelete: (item: { id: number | string }) => pick(item as PersonRow) };
  return (
    <div className={styles.dialog} data-testid="add-members">
      <Title variant="H2">Добавить участников</Title>
      <Input {...tabsAndLists.searchInput} prefixIcon="search" placeholder="Поиск" clearIcon />
      <PeopleListView tabsAndLists={tabsAndLists} companyId={companyId} selected={selected} />
      <Button height={44} onClick={add} loading={adding}>
        Добавить
      </Button>
    </div>
  );
}

function AddMembersBody({ close }: { close: () => void }) {
  const { pathname } = useRouter();
  const chatId = chatService.getOpenChatId(pathname);
  const { data } = chatApi.handleGetChat({ chatId });
  const chat = data?.data?.data ?? null;
  const companyId = chat?.company_id || null;
  const tabsAndLists = useContacts();
  const toast = Notification.use();
  const [choice, setChoice] = useState<PersonRow[]>([]);
  const personal = chatApi.handleAddMembersPersonalChat();
  const company = chatApi.handleAddMembersCompanyChat();
  const adding = personal.isPending || company.isPending;

  // the directory follows the chat's company, also when its tab moves
  const { getDepartments, activeTab } = tabsAndLists;
  useEffect(() => {
    if (companyId) getDepartments({ companyId });
  }, [companyId, activeTab?.id, getDepartments]);

  const add = () => {
    if (!choice.length) return toast.error({ title: 'Выберите участников' });
    if (!chat || adding) return;
    const ids = choice.map((r) => Number(r.id));
    const done = { onSuccess: close };
    if (companyId) company.mutate({ chatId: chat.id, employee_ids: ids }, done);
    else personal.mutate({ chatId: chat.id, user_ids: ids }, done);
  };

  return (
    <AddMembersInChatModalView
      tabsAndLists={tabsAndLists}
      companyId={companyId}
      choice={choice}
      pick={(row) => setChoice((c) => choose(c, row, false))}
      add={add}
      adding={adding}
    />
  );
}

/** Adds people to the group of the route's chat. */
export function AddMembersInChatModal() {
  const open = chatDialogsStore.use.addMembers();
  const close = () => open.set(false);
  return (
    <Modal isOpen={open.value} close={close} centered={false}>
      <AddMembersBody close={close} />
    </Modal>
  );
}
