import { Avatar, Box, Button, Title } from '@/shared/ui';
import type { Meet, Responses } from '../model/types';
import styles from './call.module.css';

export type PreJoinViewProps = {
  type: Meet['type'];
  name: string;
  avatar: string;
  response: Responses | null;
  loading: boolean;
  joining: (accept: boolean) => void;
  createCall: () => void;
  close: () => void;
};

/** What the pre-join page shows for each state of an announced or an outgoing call. */
export function preJoinState(type: Meet['type'], response: Responses | null) {
  if (type === 'in') {
    if (response === 'timeout') return 'missed' as const;
    // the caller has cancelled: joining now would lead into an empty room
    if (response === 'reject') return 'cancelled' as const;
    return 'ringing' as const;
  }
  if (response === 'timeout') return 'unanswered' as const;
  if (response === 'reject') return 'refused' as const;
  return 'waiting' as const;
}

export function PreJoinView({ type, name, avatar, response, loading, joining, createCall, close }: PreJoinViewProps) {
  const state = preJoinState(type, response);
  const line: Record<typeof state, string> = {
    ringing: 'приглашает присоединиться к конференции',
    cancelled: `${name} отклонил звонок`,
    missed: `${name} звонил вам`,
    waiting: 'ждем ответа...',
    unanswered: `${name} не ответил`,
    refused: `${name} отклонил звонок`,
  };
  return (
    <Box className={styles.preJoin} data-testid="pre-join" data-state={state}>
      <Avatar img={avatar} name={name} size={170} loading={loading} />
      <Title variant="H2" textAlign="center">
        {name}
      </Title>
      <Title variant="Body16" primary={false} textAlign="center" data-testid="pre-join-line">
        {line[state]}
      </Title>
      <div className={styles.buttons} data-testid="pre-join-buttons">
        {state === 'ringing' && (
          <>
            <Button variant="secondary" className={styles.secondary} onClick={() => joining(false)}>
              Отклонить
            </Button>
            <Button onClick={() => joining(true)}>
              Присоединиться
            </Button>
          </>
        )}
        {(state === 'missed' || state === 'cancelled') && <Button onClick={close}>Закрыть</Button>}
        {state === 'waiting' && (
          <Button variant="secondary" className={styles.secondary} onClick={() => joining(false)} disabled={loading}>
            Отменить
          </Button>
        )}
        {(state === 'unanswered' || state === 'refused') && (
          <>
            <Button variant="secondary" className={styles.secondary} onClick={() => joining(false)} disabled={loading}>
              Отменить
            </Button>
            <Button variant="secondary" className={styles.secondary} onClick={createCall} disabled={loading}>
              Перезвонить
            </Button>
          </>
        )}
      </div>
    </Box>
  );
}
