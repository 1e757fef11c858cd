import { iso, type Db, type MessageType, type Role } from './db.ts';
import { avatarPng, type Rgb } from './media.ts';

// A viewer with several hundred chats, for measuring long chat lists. Only in the data set
// "many-chats" (DATA_SET=many-chats, or /test/reset with that data_set): the usual demo stays small.

export const MANY_CHATS_USER = { nickname: 'many_chats', phone: '+79161110099' };
export const MANY_CHATS_COUNT = 400;

const FIRST = ['Андрей', 'Светлана', 'Николай', 'Юлия', 'Артём', 'Ксения', 'Виктор', 'Дарья', 'Егор', 'Полина', 'Григорий', 'Алина'];
const LAST = ['Гусев', 'Титов', 'Баранов', 'Семенов', 'Куликов', 'Жуков', 'Фролов', 'Лазарев', 'Никитин', 'Тихонов', 'Михеев'];
const LINES = ['Привет! Как дела?', 'Созвонимся завтра?', 'Отправил документы', 'Спасибо, получил 👍', 'Во сколько встреча?', 'Договорились'];
const KINDS: MessageType[] = ['text', 'text', 'text', 'images', 'voices', 'documents', 'text', 'audios'];
const PALETTE: Rgb[] = [[233, 118, 96], [92, 148, 220], [96, 186, 130], [170, 110, 200], [240, 170, 70], [70, 170, 180]];

let pictures: Buffer[] | undefined;

export function seedManyChats(db: Db, count = MANY_CHATS_COUNT): void {
  pictures ??= PALETTE.map((c) => avatarPng(c, 64));
  const start = Date.now();
  const avatars = pictures.map((bytes) =>
    db.addFile({ name: 'avatar.png', extension: 'png', kind: 'avatar', user_id: 0, chat_id: null }, { bytes, mime: 'image/png' }).url,
  );
  const viewer = db.addUser({ first_name: 'Пётр', last_name: 'Многочатов', nickname: MANY_CHATS_USER.nickname, phone: MANY_CHATS_USER.phone });
  viewer.avatar = avatars[0];
  for (let i = 0; i < count; i++) {
    const other = db.addUser({ first_name: FIRST[i % FIRST.length], last_name: `${LAST[i % LAST.length]} ${i + 1}`, nickname: `peer_${i + 1}` });
    other.avatar = i % 3 === 0 ? '' : avatars[i % avatars.length];
    other.is_online = i % 7 === 0;
    const group = i % 5 === 0;
    const chat = db.addChat({
      is_group: group,
      company_id: null,
      name: group ? `Группа №${i + 1}` : '',
      avatar: group ? avatars[(i + 1) % avatars.length] : '',
      members: [viewer, other].map((u, k) => ({ user_id: u.id, role: (group && k > 0 ? 'Chat member' : 'Owner') as Role })),
      created_at: iso(start - (count + 10) * 3_600_000),
    });
    if (i % 9 === 0) chat.muted.add(viewer.id);
    const at = start - i * 3_600_000;
    const author = i % 2 === 0 ? other.id : viewer.id;
    const last = db.addMessage({ chat_id: chat.id, author_id: author, text: LINES[i % LINES.length], type: KINDS[i % KINDS.length], created_at: iso(at) });
    chat.read.set(other.id, last.id);
    // every fourth chat has unread messages from the other side
    chat.read.set(viewer.id, author === other.id && i % 4 === 0 ? last.id - 1 : last.id);
  }
}
