import { useEffect, useRef } from 'react';
import { chatApi, chatService, type Chat } from '@/entities/chat';
import { useRouter } from '@/shared/hooks/use-router';
import { Avatar, Button, Input, Modal, Notification, Title } from '@/shared/ui';
import type { UseReturnedType as InputState } from '@/shared/ui/input/types';
import { chatEdits } from './rules';
import { chatDialogsStore } from './store';
import styles from './chat-profile.module.css';

export type EditChatModalViewTypes = {
  chat: Chat | null;
  name: InputState;
  description: InputState;
  selectFile: () => void;
  takePhoto: (file: File) => void;
  fileInput: React.ReactNode;
  save: () => void;
};

export function EditChatModalView({ chat, name, description, selectFile, takePhoto, fileInput, save }: EditChatModalViewTypes) {
  return (
    <div className={styles.dialog} data-testid="edit-chat">
      <div className={styles.center}>
        <Avatar.Change img={chat?.avatar} name={chat?.name} size={145} menuFixed selectFile={selectFile} getScreenshot={(_, file) => takePhoto(file)} />
        {fileInput}
      </div>
      <span className={styles.label}>Название и описание</span>
      <Input {...name} placeholder="Название" clearIcon maxLength={22} />
      <Input {...description} placeholder="Описание" rows={3} maxLength={500} />
      <Button height={44} onClick={save}>
        Сохранить
      </Button>
    </div>
  );
}

function EditChatBody({ close }: { close: () => void }) {
  const { pathname } = useRouter();
  const chatId = chatService.getOpenChatId(pathname);
  const { data } = chatApi.handleGetChat({ chatId });
  const chat = data?.data?.data ?? null;
  const name = Input.use({});
  const description = Input.use({});
  const updateName = chatApi.handleUpdateChatName();
  const updateDescription = chatApi.handleUpdateChatDescription();
  const addAvatar = chatApi.handleAddAvatar();
  const toast = Notification.use();
  const input = useRef<HTMLInputElement | null>(null);

  // filled once, when the chat is at hand
  const filled = useRef(false);
  useEffect(() => {
    if (!chat || filled.current) return;
    filled.current = true;
    const { editDraft } = chatDialogsStore.getState();
    // kept values belong to the chat they were typed for
    const draft = editDraft.value?.chatId === chat.id ? editDraft.value : null;
    name.setValue(draft?.name ?? chat.name ?? '');
    description.setValue(draft?.description ?? chat.description ?? '');
    if (draft) editDraft.set(null);
  }, [chat, name, description]);

  const upload = (img: File) => {
    if (!chat) return;
    addAvatar.mutate({ chatId: chat.id, img }, { onError: () => toast.error({ title: 'Не удалось сменить аватар' }) });
  };
  const confirmAvatar = Modal.useConfirm<{ img: string; file: File }>((yes, picked) => {
    if (picked) URL.revokeObjectURL(picked.img);
    if (yes && picked) upload(picked.file);
  });

  const save = async () => {
    if (!chat) return;
    const newName = name.value.trim();
    if (!newName) return name.setError('Введите название');
    const edits = chatEdits(chat, newName, description.value.trim());
    const ref = { chatId: chat.id, type: chat.company_id ? ('company' as const) : ('personal' as const), companyId: chat.company_id };
    // closed at once; a failed save opens the dialog again with what was typed
    const typed = { chatId: chat.id, name: name.value, description: description.value };
    close();
    const results = await Promise.allSettled([
      edits.name !== undefined ? updateName.mutateAsync({ ...ref, name: edits.name }) : null,
      edits.description !== undefined ? updateDescription.mutateAsync({ chatId: chat.id, description: edits.description }) : null,
    ]);
    if (results.some((r) => r.status === 'rejected')) {
      toast.error({ title: 'Не удалось сохранить изменения' });
      // the dialog opens again only over the chat it was for; elsewhere the text waits for that chat
      const stillThere = chatService.getOpenChatId() === chat.id;
      chatDialogsStore.setStateOutsideComponent(stillThere ? { editChat: true, editDraft: typed } : { editDraft: typed });
    }
  };

  return (
    <>
      <EditChatModalView
        chat={chat}
        name={name}
        description={description}
        selectFile={() => input.current?.click()}
        takePhoto={upload}
        fileInput={
          <input
            ref={input}
            type="file"
            accept="image/*"
            hidden
            data-testid="picture-file"
            onChange={(e) => {
              const file = e.target.files?.[0];
              e.target.value = '';
              if (file) confirmAvatar.open({ img: URL.createObjectURL(file), file }, { title: 'Установить аватар', okText: 'Установить', closeText: 'Отмена' });
            }}
          />
        }
        save={() => void save()}
      />
      <Modal.Confirm {...confirmAvatar} />
    </>
  );
}

/** The owner's dialog for the route's group: picture, name and description. */
export function EditChatModal() {
  const open = chatDialogsStore.use.editChat();
  const close = () => open.set(false);
  return (
    <Modal isOpen={open.value} close={close} centered={false}>
      <EditChatBody close={close} />
    </Modal>
  );
}
