import { useEffect, useState, type ReactElement } from 'react';
import cn from 'classnames';
import { titleClass } from '@/shared/ui/title';
import { tickOf, type TickState } from '../../lib/bubble';
import styles from './message-view.module.css';

export type InfoProps = {
  /** the message's id: a tick seen short of "read" may still change, and fades when it does */
  id?: number;
  sending?: boolean;
  sendingError?: boolean;
  isMy: boolean;
  is_edited?: boolean;
  date: string;
  /** someone has read the message */
  checked: boolean;
  /** laid over a picture or a video */
  bg?: boolean;
};

// the icons are pictures of the stylesheet: an inline drawing costs a page of bubbles its own tree per tick
const TICK = {
  sending: cn(styles.tick, styles.tickSending),
  error: cn(styles.tick, styles.tickError),
  read: cn(styles.tick, styles.tickRead),
  sent: cn(styles.tick, styles.tickSent),
} as const;
const LABELS = { sending: 'Отправляется', error: 'Не отправлено', read: 'Прочитано', sent: 'Отправлено' } as const;

/** How long the old icon fades out before the new one fades in. */
const FADE_MS = 200;

/**
 * The delivery icon: shown at once when the bubble appears, and when it changes the old one fades
 * out before the new one fades in. Plain CSS and one timer: a page of bubbles starts no animation
 * machinery of its own.
 */
function Tick({ tick }: { tick: TickState | null }) {
  const [shown, setShown] = useState<{ tick: TickState | null; fresh: boolean }>({ tick, fresh: false });
  const leaving = shown.tick !== tick;
  useEffect(() => {
    if (!leaving) return undefined;
    if (!shown.tick) {
      setShown({ tick, fresh: true });
      return undefined;
    }
    const timer = setTimeout(() => setShown({ tick, fresh: true }), FADE_MS);
    return () => clearTimeout(timer);
  }, [leaving, tick, shown.tick]);
  if (!shown.tick) return null;
  return (
    <span
      key={shown.tick}
      className={cn(TICK[shown.tick], leaving ? styles.tickOut : shown.fresh && styles.tickIn)}
      data-tick={shown.tick}
      role="img"
      aria-label={LABELS[shown.tick]}
    />
  );
}

// the edit mark is a plain element with the look of a title, its classes joined once for every bubble
const LOOK = {
  plain: { info: styles.info, edited: cn(titleClass({ variant: 'Body14', primary: false }), styles.edited) },
  bg: { info: cn(styles.info, styles.infoBg), edited: cn(titleClass({ variant: 'Body14', color: 'fixed' }), styles.edited) },
};
// with no icon the block is only text: it needs no flex box, nor one for the text inside it
const TEXT_ONLY = { plain: cn(LOOK.plain.info, styles.textOnly), bg: cn(LOOK.bg.info, styles.textOnly) };
const READ_INFO = cn(LOOK.plain.info, styles.readInfo);
const READ = [1];
const UNREAD: number[] = [];

/**
 * Messages whose tick was seen short of "read". Only they can still change it: "read" is the last
 * state of a sent message, so the rest (most of a long history) draw it with no state or timer.
 */
const changingTicks = new Set<number>();
let readTick: ReactElement | null = null;

function tickView(id: number | undefined, tick: TickState | null) {
  if (tick !== 'read' || id === undefined) {
    if (id !== undefined) changingTicks.add(id);
    return <Tick tick={tick} />;
  }
  if (changingTicks.has(id)) return <Tick tick={tick} />;
  // one element for every such bubble
  readTick ??= <span className={TICK.read} data-tick="read" role="img" aria-label={LABELS.read} />;
  return readTick;
}

/** The time, the edit mark and the delivery icon at the bottom right of a bubble. */
export function Info({ id, sending, sendingError, isMy, is_edited, date, checked, bg }: InfoProps) {
  const tick = tickOf({ sending, sendingError, isMy, users_have_read: checked ? READ : UNREAD });
  const look = bg ? LOOK.bg : LOOK.plain;
  // other people's messages never show a tick: no component waits for one
  const ticked = isMy || !!tick;
  // the time alone is the block's only child: no node of its own to keep
  if (!ticked && !is_edited) {
    return (
      <span key="info" className={TEXT_ONLY[bg ? 'bg' : 'plain']} data-testid="message-info">
        {date}
      </span>
    );
  }
  // a settled read tick is the block's own picture: no element of its own in most of the viewer's bubbles
  if (tick === 'read' && !bg && id !== undefined && !changingTicks.has(id)) {
    return (
      <span
        key="info"
        className={READ_INFO}
        data-testid="message-info"
        data-tick="read"
        role="img"
        aria-label={is_edited ? `Изменено ${date} ${LABELS.read}` : `${date} ${LABELS.read}`}
      >
        {is_edited && <div className={look.edited}>Изменено</div>}
        {date}
      </span>
    );
  }
  return (
    // keyed: it may end a children array of the text
    <span key="info" className={ticked ? look.info : TEXT_ONLY[bg ? 'bg' : 'plain']} data-testid="message-info">
      {is_edited && <div className={look.edited}>Изменено</div>}
      {/* the time is the block's own text: one element less in every bubble */}
      {date}
      {ticked && tickView(id, tick)}
    </span>
  );
}
