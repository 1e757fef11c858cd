import { momentLocalZone } from '@/shared/lib/helpers';
import type { Session } from '@/entities/viewer';

/** A percent-encoded text for display; one that does not decode (a stray "%") is shown as it came. */
export function decodeForDisplay(text: string | null | undefined): string {
  if (!text) return '';
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

export function sessionLines(session: Session) {
  const place = decodeForDisplay(session.location) || 'Местоположение не определено';
  const when = session.is_current ? 'в сети' : session.updated_at ? momentLocalZone(session.updated_at).format('DD.MM.YYYY, HH:mm') : '';
  return {
    device: decodeForDisplay(session.device_name) || 'Неизвестное устройство',
    system: session.os_name || 'Система не определена',
    activity: when ? `${place}, ${when}` : place,
  };
}

export function endSessionsTexts(count: number) {
  return count > 1
    ? { title: 'Завершить сеансы', subtitle: 'Вы действительно хотите завершить все сеансы кроме текущего?' }
    : { title: 'Завершить сеанс', subtitle: 'Вы действительно хотите завершить этот сеанс?' };
}

/** Which kind of device a session ran on, for its icon. */
export function deviceKind(session: Session): 'phone' | 'desktop' | 'unknown' {
  const os = (session.os_name ?? '').toLowerCase();
  if (/android|ios|iphone|ipad/.test(os)) return 'phone';
  if (/windows|mac|linux|ubuntu|debian|chrome os/.test(os)) return 'desktop';
  return 'unknown';
}
