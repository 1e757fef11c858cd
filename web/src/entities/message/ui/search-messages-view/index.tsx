import { memo, useRef } from 'react';
import Highlighter from 'react-highlight-words';
import { useInView } from 'react-intersection-observer';
import Button from '@/shared/ui/button';
import Icons from '@/shared/ui/icons';
import Input from '@/shared/ui/input';
import Title from '@/shared/ui/title';
import type { UseReturnedType as InputState } from '@/shared/ui/input/types';
import { momentLocalZone } from '@/shared/lib/helpers';
import { literalMatches } from '../../lib/highlight';
import type { MessageProxy } from '../../model/types';
import styles from './search-messages-view.module.css';

export type SearchMessagesViewProps = {
  /** asks for the next page of results; absent when there is none */
  getNextPage?: () => void;
  messages: MessageProxy[];
  searchInput: InputState;
  close: () => void;
  clickMessage: (message: MessageProxy) => void;
  /** the first answer is still on its way */
  loading?: boolean;
};

// the search text stands for itself: the library's own matching is given ours
const findChunks = ({ searchWords, textToHighlight }: { searchWords: readonly (string | RegExp)[]; textToHighlight: string }) =>
  literalMatches(textToHighlight, String(searchWords[0] ?? ''));

/** "Сегодня", "Вчера", a weekday or a date: the calendar form up to its first comma. */
export const resultDay = (createdAt: string | null | undefined) => momentLocalZone(createdAt).calendar().split(',')[0];

function EndSentinel({ onEnd }: { onEnd: () => void }) {
  const report = useRef(onEnd);
  report.current = onEnd;
  const { ref } = useInView({ delay: 200, onChange: (inView) => inView && report.current() });
  return <div ref={ref} className={styles.sentinel} aria-hidden="true" />;
}

const Result = memo(function Result({ message, search, onClick }: { message: MessageProxy; search: string; onClick: (m: MessageProxy) => void }) {
  return (
    <button type="button" className={styles.result} data-testid="search-result" data-message-id={message.id} onClick={() => onClick(message)}>
      <Title variant="caption1M" primary={false}>
        {resultDay(message.created_at)}
      </Title>
      <div className={styles.row}>
        {message.isMy &&
          (message.users_have_read?.length ? (
            <Icons variant="double-check" size={18} aria-label="Прочитано" />
          ) : (
            <Icons variant="check" size={18} aria-label="Отправлено" />
          ))}
        <Highlighter
          className={styles.text}
          highlightClassName={styles.found}
          highlightTag="mark"
          searchWords={[search]}
          textToHighlight={message.text ?? ''}
          findChunks={findChunks}
        />
      </div>
    </button>
  );
});

/** The search panel beside the chat: the input, and the chat's messages holding its text. */
export function SearchMessagesView({ getNextPage, messages, searchInput, close, clickMessage, loading }: SearchMessagesViewProps) {
  const typed = searchInput.value.trim() !== '';
  return (
    <aside className={styles.panel} aria-label="Поиск сообщений" data-testid="search-messages">
      <header className={styles.header}>
        <div className={styles.titleRow}>
          <Button.Circle radius={28} variant="secondary" aria-label="Закрыть поиск" onClick={close}>
            <Icons variant="close" />
          </Button.Circle>
          <Title variant="H2">Поиск сообщений</Title>
        </div>
        <Input {...searchInput} prefixIcon="search" clearIcon placeholder="Поиск" aria-label="Текст для поиска" autoFocus />
      </header>
      <div className={styles.results}>
        {typed && !loading && !messages.length ? (
          <div className={styles.notFound}>
            <Icons.Picture variant="not-found" size={338} text="Сообщений не найдено" />
          </div>
        ) : (
          messages.map((m) => <Result key={m.id} message={m} search={searchInput.value} onClick={clickMessage} />)
        )}
        {getNextPage && messages.length > 0 && <EndSentinel onEnd={getNextPage} />}
      </div>
    </aside>
  );
}
