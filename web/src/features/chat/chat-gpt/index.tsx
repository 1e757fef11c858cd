import { useEffect, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { ChatGptProfileModalView, ChatGptView, chatGptAvatar, type ChatGptViewLine } from '@/entities/chat';
import { messageApi, messageStore, type MessageWithChatGpt } from '@/entities/message';
import { useCopyToClipboard } from '@/shared/hooks';
import { useRouter } from '@/shared/hooks/use-router';
import { getRandomString } from '@/shared/lib/helpers';
import { useWidthMediaQuery } from '@/shared/lib/theme';
import { Modal } from '@/shared/ui';

const newId = () => getRandomString(10);

/** The chat-bot conversation at "chat_gpt". */
export function ChatGpt() {
  const qc = useQueryClient();
  const { navigate } = useRouter();
  const narrow = useWidthMediaQuery().to('md');
  const history = messageApi.handleGetMessagesWithChatGpt();
  const send = messageApi.handleSendTextMessageWithChatGpt();
  const clear = messageApi.handleClearHistoryWithChatGpt();
  const lastLine = messageStore.use.lastMessageWithChatGpt();
  const [, copy] = useCopyToClipboard();

  const [lines, setLines] = useState<ChatGptViewLine[]>([]);
  const [awaiting, setAwaiting] = useState(0);
  const [clearFailed, setClearFailed] = useState(false);
  const alive = useRef(true);
  useEffect(() => () => void (alive.current = false), []);
  // when this page last changed the lines itself (a question, an answer, a clear); null: not yet
  const changedAt = useRef<number | null>(null);
  const touch = () => (changedAt.current = Date.now());

  // The service's history replaces the lines, unless it may lack some of ours: one asked before our
  // last change, or while a question waits for its answer, would take a question or an answer away.
  // A question that failed is not in it and stays; lines it already holds keep their ids.
  const fetched = history.data;
  useEffect(() => {
    if (!fetched) return;
    if (changedAt.current !== null && (awaiting > 0 || (fetched.askedAt ?? 0) <= changedAt.current)) return;
    setLines((list) => {
      const failed = list.filter((l) => l.failed);
      const sent = list.filter((l) => !l.failed);
      const same = sent.length === fetched.history.length && sent.every((l, i) => l.role === fetched.history[i].role && l.content === fetched.history[i].content);
      return same ? list : [...fetched.history.map((l) => ({ id: newId(), role: l.role, content: l.content })), ...failed];
    });
  }, [fetched, awaiting]);

  const remember = (line: MessageWithChatGpt) => lastLine.set(line);

  const ask = (line: ChatGptViewLine) => {
    setAwaiting((n) => n + 1);
    send.mutate(line.content, {
      onSuccess: (answer) => {
        const reply: ChatGptViewLine = { id: newId(), role: 'assistant', content: answer.message.content };
        remember({ id: reply.id, role: reply.role, content: reply.content });
        touch();
        if (alive.current) setLines((list) => [...list, reply]);
      },
      onError: () => {
        // the question stays, marked, so that nothing typed is lost
        touch();
        if (alive.current) setLines((list) => list.map((l) => (l.id === line.id ? { ...l, failed: true } : l)));
      },
      onSettled: () => alive.current && setAwaiting((n) => Math.max(0, n - 1)),
    });
  };

  const onSend = (text: string) => {
    const line: ChatGptViewLine = { id: newId(), role: 'user', content: text };
    remember({ id: line.id, role: line.role, content: line.content });
    touch();
    setLines((list) => [...list, line]);
    ask(line);
  };

  const onRetry = (line: ChatGptViewLine) => {
    touch();
    setLines((list) => list.map((l) => (l.id === line.id ? { ...l, failed: false } : l)));
    ask(line);
  };

  const historyKey = ['get-messages', 'with-chat-gpt'];
  const confirm = Modal.useConfirm<void>((yes) => {
    if (!yes) return;
    const shown = lines;
    const stored = lastLine.value;
    lastLine.clear();
    const askedAt = touch();
    setLines([]);
    setClearFailed(false);
    clear.mutate(undefined, {
      // empty as of the moment it was asked: a question put meanwhile stays
      onSuccess: () => qc.setQueriesData({ queryKey: historyKey }, { history: [], askedAt }),
      onError: () => {
        // the service kept the history: show it again rather than pretend it is gone
        if (stored) lastLine.set(stored);
        touch();
        if (!alive.current) return;
        setLines((now) => [...shown, ...now]);
        setClearFailed(true);
      },
    });
  });

  const profile = Modal.use();
  const avatar = chatGptAvatar();

  return (
    <>
      <ChatGptView
        avatar={avatar}
        lines={lines}
        typing={awaiting > 0}
        backButton={narrow}
        clearFailed={clearFailed}
        onBack={() => navigate(-1)}
        onProfile={profile.open}
        onClear={() =>
          confirm.open(undefined, {
            title: 'Очистить историю',
            subtitle: 'Вы действительно хотите удалить все сообщения в чате? При этом контекст сохранится',
            okText: 'Да, очистить',
            closeText: 'Отмена',
          })
        }
        onSend={onSend}
        onRetry={onRetry}
        onCopy={(text) => copy(text)}
      />
      <Modal.Confirm {...confirm} />
      <Modal isOpen={profile.isOpen} close={profile.close} centered={false}>
        <ChatGptProfileModalView avatar={avatar} />
      </Modal>
    </>
  );
}

/** The bot's profile dialog on its own, for screens that open it elsewhere. */
export function ChatGptModal({ isOpen, close }: { isOpen: boolean; close: () => void }) {
  return (
    <Modal isOpen={isOpen} close={close} centered={false}>
      <ChatGptProfileModalView avatar={chatGptAvatar()} />
    </Modal>
  );
}
