import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { chatApi, chatQueries, type Chat } from '@/entities/chat';
import { useContacts, type UseContactsReturnType } from '@/entities/contact';
import { useRouter } from '@/shared/hooks/use-router';
import { Avatar, Button, Icons, Input, Modal, Notification, TabBar, Title } from '@/shared/ui';
import type { UseReturnedType as InputState } from '@/shared/ui/input/types';
import { PeopleListView } from './people-list';
import { choose, pathOfNewChat, type PersonRow } from './rules';
import { chatDialogsStore } from './store';
import { usePicture } from './use-picture';
import styles from './chat-profile.module.css';

export type CreateChatModalViewTypes = {
  groupMode: boolean;
  step: 1 | 2;
  toggleMode: () => void;
  tabsAndLists: UseContactsReturnType;
  companyId: number | null;
  choice: PersonRow[];
  pick: (row: PersonRow) => void;
  picture: ReturnType<typeof usePicture>;
  name: InputState;
  description: InputState;
  next: () => void;
  back: () => void;
  create: () => void;
  creating: boolean;
};

export function CreateChatModalView(props: CreateChatModalViewTypes) {
  const { groupMode, step, tabsAndLists, companyId, choice, pick, picture, name, description } = props;
  const selected = { array: choice, unshiftOrDelete: (item: { id: number | string }) => pick(item as PersonRow) };
  if (step === 2) {
    return (
      <div className={styles.dialog} data-testid="create-chat">
        <Title variant="H2">Создать группу</Title>
        <div className={styles.info}>
          <Avatar.Change
            img={picture.picture?.preview}
            name={name.value || 'Группа'}
            size={80}
            photoIcon={!picture.picture}
            selectFile={picture.selectFile}
            getScreenshot={(data, file) => picture.take(file, data)}
          />
          <input {...picture.inputProps} />
          <div className={styles.infoFields}>
            <Input {...name} placeholder="Название" clearIcon maxLength={22} />
            <Input {...description} placeholder="Описание" rows={3} maxLength={500} />
          </div>
        </div>
        <div className={styles.chosenList}>
          {choice.map((r) => (
            <div key={r.id} className={styles.chosenRow}>
              <Avatar img={r.img} name={r.title} size={36} />
              <span>{r.title}</span>
            </div>
          ))}
        </div>
        <div className={styles.buttons}>
          <Button variant="secondary" height={44} onClick={props.back}>
            Назад
          </Button>
          <Button height={44} onClick={props.create} loading={props.creating}>
            Создать
          </Button>
        </div>
      </div>
    );
  }
  return (
    <div className={styles.dialog} data-testid="create-chat">
      <Title variant="H2">{groupMode ? 'Создать группу' : 'Написать сообщение'}</Title>
      <Button variant="secondary" height={40} prefixIcon={<Icons variant={groupMode ? 'profile' : 'group'} />} onClick={props.toggleMode}>
        {groupMode ? 'Написать сообщение' : 'Создать группу'}
      </Button>
      <Input {...tabsAndLists.searchInput} prefixIcon="search" placeholder="Поиск" clearIcon />
      {groupMode && choice.length > 0 && (
        <div className={styles.chips} data-testid="chosen-chips">
          {choice.map((r) => (
            <span key={r.id} className={styles.chip}>
              {r.title}
              <button aria-label={`Убрать ${r.title}`} onClick={() => pick(r)}>
                <Icons variant="close" size={14} />
              </button>
            </span>
          ))}
        </div>
      )}
      {tabsAndLists.tabs.length > 0 && <TabBar items={tabsAndLists.tabs} activeItemId={tabsAndLists.activeTab?.id} />}
      <PeopleListView tabsAndLists={tabsAndLists} companyId={companyId} selected={selected} />
      <Button height={44} disabled={!choice.length} onClick={groupMode ? props.next : props.create} loading={props.creating}>
        {groupMode ? 'Далее' : 'Написать'}
      </Button>
    </div>
  );
}

function CreateChatBody({ close }: { close: () => void }) {
  const { pathname, navigate } = useRouter();
  const qc = useQueryClient();
  const toast = Notification.use();
  const tabsAndLists = useContacts();
  const [groupMode, setGroupMode] = useState(false);
  const [step, setStep] = useState<1 | 2>(1);
  const [choice, setChoice] = useState<PersonRow[]>([]);
  const picture = usePicture();
  const name = Input.use({});
  const description = Input.use({});
  const createPersonal = chatApi.handleCreatePersonalChat();
  const createCompany = chatApi.handleCreateCompanyChat();
  const [creating, setCreating] = useState(false);

  const companyId = tabsAndLists.activeTab?.payload?.companyId ?? null;
  useEffect(() => setChoice([]), [companyId]);

  const create = async () => {
    if (!choice.length) return toast.error({ title: 'Выберите участников' });
    if (groupMode && !name.value.trim()) return name.setError('Введите название');
    if (creating) return;
    setCreating(true);
    const ids = choice.map((r) => Number(r.id));
    try {
      let chat: Chat | null | undefined;
      if (!groupMode) {
        // the chat with this person may exist already: it is opened, not made again
        // asked afresh: another window may have made it meanwhile
        const found = companyId
          ? await qc.fetchQuery({ ...chatQueries.withEmployee(ids[0]), staleTime: 0 })
          : await qc.fetchQuery({ ...chatQueries.withUser(ids[0]), staleTime: 0 });
        chat = found.data?.data;
      }
      if (!chat) {
        const fields = groupMode
          ? { is_group: true, name: name.value.trim(), avatar: picture.picture?.file, description: description.value.trim() }
          : { is_group: false };
        const answer = companyId
          ? await createCompany.mutateAsync({ companyId, body: { employee_ids: ids, ...fields } })
          : await createPersonal.mutateAsync({ user_ids: ids, ...fields });
        chat = answer.data?.data;
      }
      if (!chat) return;
      close();
      navigate(pathOfNewChat(pathname, chat.id, chat.company_id || companyId));
    } catch {
      // the dialog stays as it was, ready for another try
    } finally {
      setCreating(false);
    }
  };

  return (
    <CreateChatModalView
      groupMode={groupMode}
      step={step}
      toggleMode={() => {
        setGroupMode((v) => !v);
        setChoice([]);
      }}
      tabsAndLists={tabsAndLists}
      companyId={companyId}
      choice={choice}
      pick={(row) => setChoice((c) => choose(c, row, !groupMode))}
      picture={picture}
      name={name}
      description={description}
      next={() => (choice.length ? setStep(2) : toast.error({ title: 'Выберите участников' }))}
      back={() => {
        name.setValue('');
        description.setValue('');
        setStep(1);
      }}
      create={() => void create()}
      creating={creating}
    />
  );
}

/** The new-message dialog: a private chat with one person, or a group, personal or in a company. */
export function CreateChatModal() {
  const open = chatDialogsStore.use.createChat();
  const close = () => open.set(false);
  return (
    <Modal isOpen={open.value} close={close} centered={false}>
      <CreateChatBody close={close} />
    </Modal>
  );
}
