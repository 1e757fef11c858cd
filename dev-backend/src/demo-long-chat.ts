import { iso, type Db, type MessageRec } from './db.ts';

// A group chat with a long history, for paging, jumps and the list's benchmark: 3,000 messages of Иван,
// Мария and Сергей, all read, the newest an answer to a message on page 4. It ended 70 days ago, so it
// stands at the end of its members' chat lists, and Анна, the main demo user, is not in it.

export const LONG_CHAT_NAME = 'Архив проекта «Маяк»';
export const LONG_CHAT_SIZE = 3000;
/** newest-first position of the message that the newest message answers (page 4 at 30 a page) */
export const LONG_CHAT_QUOTED_INDEX = 100;

const MIN = 60_000;
const DAY = 24 * 60 * MIN;

const topics = [
  'Собрал свежую сборку, ссылка в трекере.', 'Кто сегодня дежурит по релизу?', 'Перенёс встречу на четверг.',
  'Документация обновлена, посмотрите раздел про кэш.', 'Нашёл опечатку в договоре, поправил.',
  'Созвон через десять минут.', 'Заказчик доволен демо 🎉', 'Тесты зелёные, можно выкатывать.',
  'Нужен ещё один ревьюер.', 'Поставил задачу на следующий спринт.', 'Логи за вчера в общей папке.',
  'Спасибо всем за работу!', 'Обновил зависимости, сборка прошла.', 'Есть вопрос по макетам второго экрана.',
];

export function seedLongChat(db: Db): void {
  const ivan = db.userByNickname('ivan_petrov');
  const maria = db.userByNickname('maria_kuz');
  const sergey = db.userByNickname('sergey_morozov');
  if (!ivan || !maria || !sergey) return;
  const start = Date.now();
  const chat = db.addChat({
    is_group: true,
    company_id: null,
    name: LONG_CHAT_NAME,
    description: 'Вся переписка проекта за полгода.',
    members: [
      { user_id: ivan.id, role: 'Owner' },
      { user_id: maria.id, role: 'Chat member' },
      { user_id: sergey.id, role: 'Chat member' },
    ],
    created_at: iso(start - 300 * DAY),
  });
  const written: MessageRec[] = [];
  const at = (i: number) => iso(start - 70 * DAY - (LONG_CHAT_SIZE - i) * 90 * MIN);
  db.addMessage({ chat_id: chat.id, author_id: ivan.id, type: 'system', text: `Иван Петров создал группу «${LONG_CHAT_NAME}»`, created_at: at(-1) });
  for (let i = 0; i < LONG_CHAT_SIZE; i++) {
    const author = [ivan, maria, sergey][i % 3];
    const isAnswer = i === LONG_CHAT_SIZE - 1;
    const quoted = isAnswer ? written[LONG_CHAT_SIZE - 1 - LONG_CHAT_QUOTED_INDEX] : undefined;
    written.push(
      db.addMessage({
        chat_id: chat.id,
        author_id: isAnswer ? maria.id : author.id,
        text: isAnswer ? 'Возвращаясь к этому: всё сделано.' : `№${i + 1}. ${topics[i % topics.length]}`,
        created_at: at(i),
        reply_to_id: quoted?.id ?? null,
      }),
    );
  }
  const last = written[written.length - 1];
  for (const u of [ivan, maria, sergey]) chat.read.set(u.id, last.id);
}
