import { randomUUID } from 'node:crypto';
import { iso, type Db } from './db.ts';

// Other devices of each demo user, signed in earlier, so the devices dialog has sessions to end.
// Names and places are stored percent-encoded, as the sign-in stores its headers; the last one
// carries a stray "%" the way an older client sent it.
const HOUR = 3_600_000;
const devices = [
  { os_name: 'Android', browser: 'Tolvek', device_name: encodeURI('Pixel 7'), location: encodeURI('Москва'), hoursAgo: 3 },
  { os_name: 'Windows', browser: 'Chrome', device_name: encodeURI('Рабочий ноутбук'), location: encodeURI('Санкт-Петербург'), hoursAgo: 26 },
  { os_name: 'iOS', browser: 'Safari', device_name: 'iPhone 100%', location: '', hoursAgo: 24 * 9 },
];

export function seedDemoSessions(db: Db, now = Date.now()): void {
  for (const user of db.users.values()) {
    if (user.deleted_at) continue;
    for (const d of devices) {
      const at = iso(now - d.hoursAgo * HOUR);
      const id = randomUUID();
      db.sessions.set(id, {
        id,
        user_id: user.id,
        os_name: d.os_name,
        browser: d.browser,
        device_name: d.device_name,
        location: d.location,
        created_at: at,
        updated_at: at,
      });
    }
  }
}
