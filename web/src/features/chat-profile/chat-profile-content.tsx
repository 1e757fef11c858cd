import { useState } from 'react';
import { appStore } from '@/entities/app';
import { chatApi, chatService, type Chat, type ChatFilesType } from '@/entities/chat';
import type { File as ChatFile } from '@/entities/message';
import { useMedia } from '@/shared/hooks';
import { momentLocalZone } from '@/shared/lib/helpers';
import { Audio, Card, Document, Icons, Image, TabBar, Video } from '@/shared/ui';
import type { TabBarItem } from '@/shared/ui/tab-bar/types';
import type { MemberRow } from './rules';
import { memberRows } from './rules';
import styles from './chat-profile.module.css';

export type ChatProfileContentViewTypes = {
  chat: Chat | null | undefined;
  /** shows the members tab, first */
  group?: boolean;
  isOwner?: boolean;
  addMembers?: () => void;
  openMember?: (row: MemberRow) => void;
  removeMember?: (row: MemberRow) => void;
};

type Kind = ChatFilesType | null;

function MembersList({ chat, isOwner, addMembers, openMember, removeMember }: ChatProfileContentViewTypes) {
  const { owners, members } = memberRows(chat);
  const items = (rows: MemberRow[], removable: boolean) =>
    rows.map((r) => ({
      id: r.id,
      title: r.name,
      subtitle: r.description,
      img: r.avatar,
      onClick: () => openMember?.(r),
      remove: removable && isOwner ? () => removeMember?.(r) : undefined,
    }));
  return (
    <div className={styles.members} data-testid="members">
      {isOwner && (
        <Card.List items={[{ id: 'add', title: 'Добавить участников', icon: <Icons variant="add-contact" />, onClick: addMembers }]} />
      )}
      {owners.length > 0 && (
        <>
          <span className={styles.label}>владелец</span>
          <Card.List items={items(owners, false)} />
        </>
      )}
      {members.length > 0 && (
        <>
          <span className={styles.label}>участники</span>
          <Card.List items={items(members, true)} />
        </>
      )}
    </div>
  );
}

function FilesList({ chat, kind }: { chat: Chat; kind: ChatFilesType }) {
  const { data: files = [], isLoading } = chatApi.handleGetChatFiles({ chatId: chat.id, filesType: kind });
  const swiper = appStore.use.photoAndVideoFromSwiper();
  if (isLoading) return <div className={styles.filesEmpty}>Загрузка…</div>;
  if (!files.length) return <div className={styles.filesEmpty}>Здесь пока пусто</div>;
  const view = (type: 'img' | 'video', startIndex: number) =>
    swiper.set({ type, startIndex, items: files.map((f) => ({ id: f.id, name: f.name, url: f.url })) });
  const localDate = (at: string | undefined, format: string) => (at ? momentLocalZone(at).format(format) : '');
  if (kind === 'documents') {
    return (
      <Document.List
        items={files.map((f) => ({ id: f.id, url: f.url, name: f.name, size: f.size, extension: f.extension, date: localDate(f.updated_at, 'D.MM.YYYY') }))}
      />
    );
  }
  return (
    <div className={styles.files} data-kind={kind}>
      {files.map((f: ChatFile, i) => (
        <div key={f.id} data-testid="chat-file" className={kind === 'images' || kind === 'videos' ? undefined : styles.fileRow}>
          {kind === 'images' && <Image url={f.url} name={f.name} width={122} height={124} objectFit="cover" onClick={() => view('img', i)} />}
          {kind === 'videos' && <Video url={f.url} name={f.name} width={122} height={120} onClick={() => view('video', i)} />}
          {kind === 'voices' && (
            <Audio
              id={f.id}
              chatId={chat.id}
              url={f.url}
              name={f.name}
              authorName={chatService.getMemberNameByUserId(chat, f.user_id ?? 0)}
              description={localDate(f.created_at, 'Do MMMM, HH:mm')}
            />
          )}
          {kind === 'audios' && <Audio id={f.id} chatId={chat.id} url={f.url} name={f.name} authorName={f.name} description="неизвестно" />}
        </div>
      ))}
    </div>
  );
}

/** A chat's members and its media, tab by tab; both profiles show it. */
export function ChatProfileContentView(props: ChatProfileContentViewTypes) {
  const { chat, group } = props;
  const narrow = useMedia('(max-width: 500px)');
  const [kind, setKind] = useState<Kind>(group ? null : 'images');
  const tab = (id: number, title: string, k: Kind): TabBarItem => ({ id, title, callback: () => setKind(k) });
  const tabs = [
    ...(group ? [tab(0, narrow ? 'Участ...' : 'Участники', null)] : []),
    tab(1, 'Фото', 'images'),
    tab(2, 'Видео', 'videos'),
    tab(3, 'Аудио', 'audios'),
    tab(4, 'Файлы', 'documents'),
    tab(5, narrow ? 'Голос...' : 'Голосовые', 'voices'),
  ];
  const active = tabs.find((t) => (t.id === 0 ? kind === null : t.callback && kindOf(t.id) === kind));
  return (
    <div className={styles.content}>
      <TabBar items={tabs} activeItemId={active?.id} />
      {kind === null ? (
        <MembersList {...props} />
      ) : (
        <div className={styles.mediaArea}>{chat ? <FilesList key={kind} chat={chat} kind={kind} /> : <div className={styles.filesEmpty}>Здесь пока пусто</div>}</div>
      )}
    </div>
  );
}

const kindOf = (id: number): Kind => (['images', 'videos', 'audios', 'documents', 'voices'] as const)[id - 1] ?? null;
