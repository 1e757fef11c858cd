import { readFileSync } from 'node:fs';
import { Db, iso, type FileKind, type MessageType } from './db.ts';
import { landscapePng, voiceWav, wav } from './media.ts';

// A group with pictures, a real video, three audio tracks, a voice and two different notes of the same name: every media
// item has real bytes to play or save. Иван's, not Анна's, so the main viewer's chat lists stay as they are; its
// history is old, so it sits at the end of Иван's lists.

const DAY = 24 * 60 * 60_000;
const dir = new URL('../media/', import.meta.url);
const file = (name: string) => readFileSync(new URL(name, dir));

const blobs = (() => ({
  video: { bytes: file('demo-video.webm'), mime: 'video/webm' },
  evening: { bytes: file('track-evening.mp3'), mime: 'audio/mpeg' },
  scale: { bytes: file('track-scale.mp3'), mime: 'audio/mpeg' },
  chime: { bytes: wav([[784, 0.3], [659, 0.3], [523, 0.6], [0, 0.2], [523, 0.3], [784, 0.9]]), mime: 'audio/wav' },
  voice: { bytes: voiceWav(4, 11), mime: 'audio/wav' },
  photos: [0, 2, 3].map((v) => ({ bytes: landscapePng(v, 320, 214), mime: 'image/png' })),
  notesA: { bytes: Buffer.from('Заметки к поездке\n\n— билеты на 18 июля\n— бронь в Терсколе\n', 'utf8'), mime: 'text/plain; charset=utf-8' },
  notesB: { bytes: Buffer.from('Заметки к релизу\n\n— сборка 0.0.148\n— проверить обновление\n— разослать письмо\n', 'utf8'), mime: 'text/plain; charset=utf-8' },
}))();

export function seedMediaDemo(db: Db): void {
  const ivan = db.userByNickname('ivan_petrov');
  const maria = db.userByNickname('maria_kuz');
  const dmitry = db.userByNickname('d_sokolov');
  if (!ivan || !maria) return;
  const people = [ivan, maria, ...(dmitry ? [dmitry] : [])];
  const start = Date.now() - 100 * DAY;
  const chat = db.addChat({
    is_group: true,
    company_id: null,
    name: 'Музыка и видео',
    description: 'Клипы, треки и заметки.',
    members: people.map((u, i) => ({ user_id: u.id, role: i === 0 ? 'Owner' : 'Chat member' })),
    created_at: iso(start),
  });
  const posts: Array<[number, MessageType, FileKind, string, { bytes: Buffer; mime: string }, string]> = [
    [ivan.id, 'videos', 'videos', 'Клип с выходных.webm', blobs.video, ''],
    [maria.id, 'audios', 'audios', 'Вечерняя мелодия.mp3', blobs.evening, ''],
    [ivan.id, 'audios', 'audios', 'Гамма.mp3', blobs.scale, ''],
    [maria.id, 'audios', 'audios', 'Колокольчик.wav', blobs.chime, ''],
    [ivan.id, 'voices', 'voices', '1700000400000.wav', blobs.voice, ''],
    [maria.id, 'documents', 'documents', 'Заметки.txt', blobs.notesA, ''],
    [ivan.id, 'documents', 'documents', 'Заметки.txt', blobs.notesB, ''],
  ];
  const at = (i: number) => iso(start + (i + 1) * 60_000);
  const add = (author: number, kind: FileKind, name: string, blob: { bytes: Buffer; mime: string }, when: string) =>
    db.addFile({ name, extension: name.split('.').pop() ?? '', kind, user_id: author, chat_id: chat.id, created_at: when }, blob).id;
  const photos = blobs.photos.map((b, i) => add(maria.id, 'images', `Закат ${i + 1}.png`, b, at(0)));
  db.addMessage({ chat_id: chat.id, author_id: maria.id, text: 'Фотографии с выходных', type: 'images', file_ids: photos, created_at: at(0) });
  posts.forEach(([author, type, kind, name, blob, text], i) => {
    const when = at(i + 1);
    db.addMessage({ chat_id: chat.id, author_id: author, text, type, file_ids: [add(author, kind, name, blob, when)], created_at: when });
  });
  const last = db.lastMessage(chat.id);
  if (last) for (const u of people) chat.read.set(u.id, last.id);
}
