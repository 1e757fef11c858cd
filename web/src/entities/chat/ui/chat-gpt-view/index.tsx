import cn from 'classnames';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import Avatar from '@/shared/ui/avatar';
import Button from '@/shared/ui/button';
import ContextMenu from '@/shared/ui/context-menu';
import Icons from '@/shared/ui/icons';
import Title from '@/shared/ui/title';
import styles from './chat-gpt-view.module.css';

export type ChatGptViewLine = {
  id: string;
  role: 'user' | 'assistant';
  content: string;
  /** the question never reached the bot */
  failed?: boolean;
};

export type ChatGptViewProps = {
  avatar: string;
  lines: ChatGptViewLine[];
  typing: boolean;
  backButton: boolean;
  /** the last clearing failed: the history is back */
  clearFailed: boolean;
  onBack: () => void;
  onProfile: () => void;
  onClear: () => void;
  onSend: (text: string) => void;
  onRetry: (line: ChatGptViewLine) => void;
  onCopy: (text: string) => void;
};

/** What Enter and its companions do to the field's text: send it, add a line break, or nothing. */
export function composerKey(
  e: { key: string; shiftKey: boolean; ctrlKey: boolean },
  text: string,
): { send: string } | { text: string } | null {
  if (e.key !== 'Enter') return null;
  if (e.shiftKey || e.ctrlKey) return text ? { text: `${text}\n` } : { text };
  return text.trim() ? { send: text } : { text };
}

/** The conversation with the bot: header, lines newest at the bottom, and the composer. */
export function ChatGptView(p: ChatGptViewProps) {
  const [text, setText] = useState('');
  const [menu, setMenu] = useState<ChatGptViewLine | null>(null);
  const field = useRef<HTMLTextAreaElement>(null);

  useEffect(() => field.current?.focus(), []);

  const send = (value: string) => {
    p.onSend(value);
    setText('');
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    const result = composerKey(e, text);
    if (!result) return;
    e.preventDefault();
    if ('send' in result) send(result.send);
    else setText(result.text);
  };

  return (
    <section className={styles.chat} aria-label="ChatGPT" data-testid="chat-gpt">
      <header className={styles.header}>
        {p.backButton && (
          <Button.Circle aria-label="Назад" onClick={p.onBack}>
            <Icons variant="arrow-left" />
          </Button.Circle>
        )}
        <div className={styles.card} role="button" aria-label="Профиль бота" onClick={p.onProfile}>
          <Avatar img={p.avatar} name="ChatGPT" size={40} />
          <div className={styles.texts}>
            <Title variant="H3S">ChatGPT</Title>
            <Title variant="H4M" primary={false} active={p.typing}>
              <span data-testid="chat-gpt-status">{p.typing ? 'Печатает...' : 'Бот'}</span>
            </Title>
          </div>
        </div>
        <Button.Circle aria-label="Очистить историю" onClick={p.onClear}>
          <Icons.BroomAnimated />
        </Button.Circle>
      </header>
      {p.clearFailed && (
        <div className={styles.error} role="alert">
          Не удалось очистить историю. Попробуйте ещё раз.
        </div>
      )}
      <div className={styles.lines} data-testid="chat-gpt-lines">
        {p.lines.length === 0 ? (
          <div className={styles.empty}>Напишите, чтобы получить ответ на ваш вопрос</div>
        ) : (
          // drawn newest first in a reversed column, so the list grows upwards from the bottom
          [...p.lines].reverse().map((line) => (
            <div key={line.id} className={cn(styles.lineRow, { [styles.mine]: line.role === 'user' })}>
              <div
                className={cn(styles.bubble, line.role === 'user' ? styles.userBubble : styles.botBubble, {
                  [styles.failed]: line.failed,
                })}
                data-role={line.role}
                data-testid="chat-gpt-line"
                onContextMenu={(e) => {
                  e.preventDefault();
                  setMenu((m) => (m?.id === line.id ? null : line));
                }}
              >
                {line.content}
              </div>
              {line.failed && (
                <button className={styles.retry} onClick={() => p.onRetry(line)}>
                  Не отправлено. Повторить
                </button>
              )}
            </div>
          ))
        )}
      </div>
      <div className={styles.composer}>
        <textarea
          ref={field}
          className={styles.field}
          value={text}
          rows={Math.min(6, text.split('\n').length)}
          placeholder="Написать сообщение..."
          aria-label="Вопрос боту"
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKeyDown}
        />
        {text.trim() !== '' && (
          <Button.Circle variant="primary" aria-label="Отправить" onClick={() => send(text)}>
            <Icons variant="send" />
          </Button.Circle>
        )}
      </div>
      <ContextMenu
        visible={!!menu}
        clickAway={() => setMenu(null)}
        items={[
          {
            id: 'copy',
            title: 'Копировать текст',
            icon: <Icons variant="copy" />,
            callback: () => {
              if (menu) p.onCopy(menu.content);
              setMenu(null);
            },
          },
        ]}
      />
    </section>
  );
}

export type ChatGptProfileModalViewProps = { avatar: string };

/** The bot's profile card. */
export function ChatGptProfileModalView({ avatar }: ChatGptProfileModalViewProps) {
  return (
    <div className={styles.profile} data-testid="chat-gpt-profile">
      <Avatar img={avatar} name="Tolvek ChatGPT" size={200} networkStatus="online" />
      <Title variant="H2" textAlign="center">
        Tolvek ChatGPT
      </Title>
      <Title variant="H4M" primary={false} textAlign="center">
        в сети
      </Title>
      <div className={styles.rows}>
        <div className={styles.infoRow}>
          <span className={styles.label}>Никнейм</span>
          <span>@Tolvek ChatGPT</span>
        </div>
        <div className={styles.divider} />
        <div className={styles.infoRow}>
          <span className={styles.label}>О себе</span>
          <span>
            Отвечу на все ваши вопросы, сочиню текст и поделюсь идеями! Чтобы я лучше понял ваш вопрос, пишите подробнее.
          </span>
        </div>
      </div>
    </div>
  );
}
