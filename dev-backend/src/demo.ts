import { Db, iso, type ChatRec, type EmployeeStatus, type FileKind, type MessageType, type Role, type UserRec } from './db.ts';
import { seedDirectoryExtras } from './demo-directory.ts';
import { seedDemoSessions } from './demo-sessions.ts';
import { seedLongChat } from './demo-long-chat.ts';
import { avatarPng, landscapePng, pdf, voiceWav, wav, type Rgb } from './media.ts';
import { seedManyChats } from './demo-many-chats.ts';
import { seedMediaDemo } from './demo-media.ts';
import { seedBindingDemo } from './demo-binding.ts';

// The demo data set: people, chats with history, contacts and two companies. The same on every start; times are
// relative to the start so the history always looks recent.

const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

function rng(seed: number) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// generated once per process: the pictures and sounds do not change between resets
const media = (() => {
  const palette: Rgb[] = [
    [233, 118, 96], [92, 148, 220], [96, 186, 130], [170, 110, 200], [240, 170, 70], [70, 170, 180],
    [210, 90, 140], [120, 130, 150], [150, 180, 80], [200, 120, 60], [80, 110, 190], [190, 160, 120],
  ];
  return {
    avatars: palette.map((c) => ({ bytes: avatarPng(c), mime: 'image/png' })),
    photos: [0, 1, 2, 3].map((v) => ({ bytes: landscapePng(v), mime: 'image/png' })),
    groupPics: [0, 1, 2, 3].map((v) => ({ bytes: landscapePng(v, 128, 128), mime: 'image/png' })),
    voices: [3, 5, 2].map((s, i) => ({ bytes: voiceWav(s, i + 7), mime: 'audio/wav' })),
    tune: {
      bytes: wav([[523, 0.4], [659, 0.4], [784, 0.4], [659, 0.4], [698, 0.8], [0, 0.2], [587, 0.4], [698, 0.4], [880, 0.8], [784, 1.2]]),
      mime: 'audio/wav',
    },
    report: { bytes: pdf(['Tolvek', 'Quarterly report', 'Q3: 12 releases, 0 incidents', 'Prepared by the team']), mime: 'application/pdf' },
    plan: { bytes: pdf(['Release plan', '1. Sign-in', '2. Chats and messages', '3. Calls']), mime: 'application/pdf' },
    gearList: {
      bytes: Buffer.from(
        'Список снаряжения\n\n— палатка на четверых\n— спальники до −10 °C\n— горелка и два баллона\n— кошки и ледорубы\n— аптечка\n— налобные фонари\n',
        'utf8',
      ),
      mime: 'text/plain; charset=utf-8',
    },
  };
})();

export function buildData(dataSet: string): Db {
  const db = new Db();
  if (dataSet === 'empty') return db;
  seedDemo(db);
  seedDirectoryExtras(db);
  seedBindingDemo(db);
  seedDemoSessions(db);
  // last: the ids of everything before stay as they were
  seedMediaDemo(db);
  if (dataSet === 'many-chats') seedManyChats(db);
  seedLongChat(db);
  return db;
}

interface Planned {
  chat: ChatRec;
  author: number;
  at: number;
  text?: string;
  type?: MessageType;
  files?: Array<{ kind: FileKind; name: string; blob: { bytes: Buffer; mime: string } }>;
  reply?: Planned;
  forward?: Planned;
  edited?: boolean;
  id?: number;
}

function seedDemo(db: Db): void {
  const start = Date.now();
  const ago = (ms: number) => iso(start - ms);
  let avatarIndex = 0;
  const avatar = (owner: number) => {
    const blob = media.avatars[avatarIndex++ % media.avatars.length];
    return db.addFile({ name: 'avatar.png', extension: 'png', kind: 'avatar', user_id: owner, chat_id: null }, blob).url;
  };

  const person = (f: Partial<UserRec> & { first_name: string; last_name: string }, online = false, withAvatar = true) => {
    const u = db.addUser({ created_at: ago(400 * DAY), updated_at: ago(30 * DAY), ...f });
    if (withAvatar) u.avatar = avatar(u.id);
    u.is_online = online;
    u.last_active = online ? ago(0) : ago((u.id % 5) * 3 * HOUR + 20 * MIN);
    return u;
  };

  const anna = person({ nickname: 'anna_smirnova', first_name: 'Анна', last_name: 'Смирнова', phone: '+79161110001', email: 'anna.smirnova@mail.ru', birth: '1992-04-15', about: 'Люблю горы, кофе и хорошие книги. Пишу интерфейсы.' });
  const ivan = person({ nickname: 'ivan_petrov', first_name: 'Иван', last_name: 'Петров', phone: '+79161110002', email: 'ivan.petrov@mail.ru', birth: '1989-11-02', about: 'Бэкенд, велосипед, походы.' });
  const maria = person({ nickname: 'maria_kuz', first_name: 'Мария', last_name: 'Кузнецова', phone: '+79161110003', email: 'maria.k@yandex.ru', birth: '1994-07-21', about: 'Читаю всё подряд.' }, true);
  const dmitry = person({ nickname: 'd_sokolov', first_name: 'Дмитрий', last_name: 'Соколов', phone: '+79161110004', email: 'sokolov.d@mail.ru', about: '' });
  const elena = person({ nickname: 'elena_popova', first_name: 'Елена', last_name: 'Попова', phone: '+79161110005', email: 'elena.popova@gmail.com', birth: '1990-01-30' }, true);
  const alexey = person({ nickname: 'alexey_volkov', first_name: 'Алексей', last_name: 'Волков', phone: '+79161110006', email: 'a.volkov@severveter.ru' });
  const olga = person({ nickname: 'olga_novikova', first_name: 'Ольга', last_name: 'Новикова', phone: '+79161110007', email: 'o.novikova@severveter.ru' }, true);
  const sergey = person({ nickname: 'sergey_morozov', first_name: 'Сергей', last_name: 'Морозов', phone: '+79161110008', email: 's.morozov@severveter.ru' });
  const tatiana = person({ nickname: 'tatiana_lebedeva', first_name: 'Татьяна', last_name: 'Лебедева', phone: '+79161110009', email: 't.lebedeva@severveter.ru' });
  // signs in for the first time: no nickname, no names
  person({ first_name: '', last_name: '', phone: '+79161110010' }, false, false);
  const gone = person({ nickname: 'k_egorov', first_name: 'Константин', last_name: 'Егоров', phone: '+79161110011' }, false, false);
  gone.deleted_at = ago(20 * DAY);
  const natalia = person({ nickname: 'natalia_kozlova', first_name: 'Наталья', last_name: 'Козлова', phone: '+79161110012', email: 'n.kozlova@gorizont.ru' });
  const mikhail = person({ nickname: 'm_orlov', first_name: 'Михаил', last_name: 'Орлов', phone: '+79161110013', email: 'm.orlov@gorizont.ru' });

  // ---- contacts ----------------------------------------------------------
  const contact = (owner: UserRec, first_name: string, last_name: string, phone: string, muted = false) => {
    const c = { id: db.next('contact'), owner_id: owner.id, first_name, last_name, contact_name: '', phone, muted, created_at: ago(90 * DAY), updated_at: ago(90 * DAY) };
    db.contacts.set(c.id, c);
  };
  contact(anna, 'Иван', 'Петров', ivan.phone);
  contact(anna, 'Маша', 'Кузнецова', maria.phone);
  contact(anna, 'Дмитрий', 'Соколов', dmitry.phone);
  contact(anna, 'Елена', 'Попова', elena.phone, true);
  contact(anna, 'Таня', 'Лебедева', tatiana.phone);
  contact(anna, 'Галина', 'Ивановна', '+79035550101');
  contact(anna, 'Николай', 'Сантехник', '+79035550102');
  contact(ivan, 'Аня', 'Смирнова', anna.phone);
  contact(ivan, 'Сергей', 'Морозов', sergey.phone);
  contact(ivan, 'Михаил', 'Орлов', mikhail.phone);
  contact(ivan, 'Мастер', 'по ремонту', '+79035550103');

  // ---- companies ---------------------------------------------------------
  const company = (name: string, pic: number) => {
    const c = { id: db.next('company'), name, avatar: '', created_at: ago(700 * DAY), updated_at: ago(100 * DAY) };
    c.avatar = db.addFile({ name: 'logo.png', extension: 'png', kind: 'avatar', user_id: 0, chat_id: null }, media.groupPics[pic]).url;
    db.companies.set(c.id, c);
    return c;
  };
  const dept = (companyId: number, name: string, parent: number | null = null, tag: string | null = null) => {
    const d = { id: db.next('department'), company_id: companyId, parent_id: parent, name, tag, created_at: ago(600 * DAY), updated_at: ago(60 * DAY) };
    db.departments.set(d.id, d);
    return d.id;
  };
  const employee = (companyId: number, departmentId: number, f: { user?: UserRec; first_name?: string; last_name?: string; email: string; position: string; status: EmployeeStatus }) => {
    const e = {
      id: db.next('employee'),
      company_id: companyId,
      department_id: departmentId,
      user_id: f.user?.id ?? null,
      first_name: f.first_name ?? f.user?.first_name ?? '',
      last_name: f.last_name ?? f.user?.last_name ?? '',
      nickname: f.user?.nickname ?? null,
      email: f.email,
      avatar: f.user?.avatar || null,
      position: f.position,
      status: f.status,
      created_at: ago(500 * DAY),
      updated_at: ago(40 * DAY),
      deleted_at: null,
    };
    db.employees.set(e.id, e);
    return e;
  };

  const north = company('ООО «Северный ветер»', 0);
  const heads = dept(north.id, 'Руководство', null, 'HQ');
  const dev = dept(north.id, 'Разработка', null, 'DEV');
  const front = dept(north.id, 'Фронтенд', dev);
  const back = dept(north.id, 'Бэкенд', dev);
  const platform = dept(north.id, 'Платформа', back);
  const integrations = dept(north.id, 'Интеграции', back);
  const qa = dept(north.id, 'Тестирование', dev);
  const sales = dept(north.id, 'Продажи', null, 'SALES');
  const salesNorth = dept(north.id, 'Регион «Север»', sales);
  dept(north.id, 'Регион «Юг»', sales);
  const accounting = dept(north.id, 'Бухгалтерия');
  const branches = dept(north.id, 'Филиалы');
  const cities = ['Москва', 'Санкт-Петербург', 'Казань', 'Новосибирск', 'Екатеринбург', 'Нижний Новгород', 'Самара', 'Омск', 'Ростов-на-Дону', 'Уфа', 'Красноярск', 'Воронеж', 'Пермь', 'Волгоград', 'Краснодар', 'Саратов', 'Тюмень', 'Тольятти', 'Ижевск', 'Барнаул', 'Иркутск', 'Мурманск'];
  cities.forEach((c, i) => dept(north.id, `Филиал №${i + 1} (${c})`, branches));

  const eOlga = employee(north.id, heads, { user: olga, email: olga.email, position: 'Генеральный директор', status: 'in office' });
  const eAnnaN = employee(north.id, front, { user: anna, email: 'a.smirnova@severveter.ru', position: 'Ведущий фронтенд-разработчик', status: 'home work' });
  const eAlexey = employee(north.id, front, { user: alexey, email: alexey.email, position: 'Фронтенд-разработчик', status: 'in office' });
  const eKirill = employee(north.id, front, { first_name: 'Кирилл', last_name: 'Белов', email: 'k.belov@severveter.ru', position: 'Стажёр', status: 'vacation' });
  const eIvanN = employee(north.id, platform, { user: ivan, email: 'i.petrov@severveter.ru', position: 'Бэкенд-разработчик', status: 'business trip' });
  const eSergey = employee(north.id, platform, { user: sergey, email: sergey.email, position: 'DevOps-инженер', status: 'sick leave' });
  employee(north.id, platform, { first_name: 'Роман', last_name: 'Зайцев', email: 'r.zaitsev@severveter.ru', position: 'Архитектор', status: 'not available' });
  employee(north.id, integrations, { first_name: 'Вера', last_name: 'Климова', email: 'v.klimova@severveter.ru', position: 'Инженер интеграций', status: 'in office' });
  const eTatiana = employee(north.id, qa, { user: tatiana, email: tatiana.email, position: 'Инженер по тестированию', status: 'in office' });
  employee(north.id, accounting, { first_name: 'Людмила', last_name: 'Фомина', email: 'l.fomina@severveter.ru', position: 'Главный бухгалтер', status: 'in office' });
  const firsts = ['Андрей', 'Светлана', 'Николай', 'Юлия', 'Артём', 'Ксения', 'Виктор', 'Дарья', 'Егор', 'Полина', 'Григорий', 'Алина', 'Тимур', 'Оксана', 'Фёдор', 'Вероника', 'Леонид', 'Марина'];
  const lasts = ['Гусев', 'Титова', 'Баранов', 'Семенова', 'Куликов', 'Воробьёва', 'Жуков', 'Медведева', 'Фролов', 'Антонова', 'Лазарев', 'Сорокина', 'Никитин', 'Ершова', 'Тихонов', 'Кудрявцева', 'Михеев', 'Белоусова'];
  const statuses: EmployeeStatus[] = ['in office', 'home work', 'business trip', 'vacation', 'sick leave', 'not available'];
  firsts.forEach((first, i) =>
    employee(north.id, salesNorth, { first_name: first, last_name: lasts[i], email: `sales${i + 1}@severveter.ru`, position: i === 0 ? 'Руководитель региона' : 'Менеджер по продажам', status: statuses[i % statuses.length] }),
  );

  const horizon = company('АО «Горизонт»', 1);
  const board = dept(horizon.id, 'Дирекция');
  const projects = dept(horizon.id, 'Проекты');
  const office = dept(horizon.id, 'Проектный офис', projects);
  const analytics = dept(horizon.id, 'Группа аналитики', office);
  const marketing = dept(horizon.id, 'Маркетинг');
  const eNatalia = employee(horizon.id, board, { user: natalia, email: natalia.email, position: 'Директор по развитию', status: 'in office' });
  const eAnnaH = employee(horizon.id, analytics, { user: anna, email: 'a.smirnova@gorizont.ru', position: 'Аналитик (совместительство)', status: 'in office' });
  const eMikhail = employee(horizon.id, analytics, { user: mikhail, email: mikhail.email, position: 'Аналитик', status: 'home work' });
  // free for the corporate e-mail binding of a demo user
  employee(horizon.id, marketing, { first_name: 'Иван', last_name: 'Петров', email: 'ivan.petrov@gorizont.ru', position: 'Консультант', status: 'business trip' });
  employee(horizon.id, marketing, { first_name: 'Павел', last_name: 'Гришин', email: 'p.grishin@gorizont.ru', position: 'Маркетолог', status: 'vacation' });

  // ---- chats -------------------------------------------------------------
  const personalChat = (users: UserRec[], group?: { name: string; description?: string; pic?: number }) =>
    db.addChat({
      is_group: !!group,
      company_id: null,
      name: group?.name ?? '',
      description: group?.description ?? '',
      avatar: group?.pic !== undefined ? db.addFile({ name: 'group.png', extension: 'png', kind: 'avatar', user_id: users[0].id, chat_id: null }, media.groupPics[group.pic]).url : '',
      members: users.map((u, i) => ({ user_id: u.id, role: (group && i === 0 ? 'Owner' : group ? 'Chat member' : 'Owner') as Role })),
      created_at: ago(120 * DAY),
    });
  const companyChat = (companyId: number, emps: Array<{ id: number }>, group?: { name: string; description?: string; pic?: number }) =>
    db.addChat({
      is_group: !!group,
      company_id: companyId,
      name: group?.name ?? '',
      description: group?.description ?? '',
      avatar: group?.pic !== undefined ? db.addFile({ name: 'group.png', extension: 'png', kind: 'avatar', user_id: 0, chat_id: null }, media.groupPics[group.pic]).url : '',
      employee_members: emps.map((e, i) => ({ employee_id: e.id, role: (group && i === 0 ? 'Owner' : group ? 'Chat member' : 'Owner') as Role })),
      created_at: ago(200 * DAY),
    });

  const plan: Planned[] = [];
  const say = (chat: ChatRec, author: UserRec, msAgo: number, text: string, extra: Partial<Planned> = {}) => {
    const p: Planned = { chat, author: author.id, at: start - msAgo, text, ...extra };
    plan.push(p);
    return p;
  };
  const photo = (i: number) => ({ kind: 'images' as const, name: `IMG_20${41 + i}.png`, blob: media.photos[i % media.photos.length] });
  const voice = (i: number) => ({ kind: 'voices' as const, name: `${1700000000000 + i * 1000}.wav`, blob: media.voices[i % media.voices.length] });

  // Анна and Иван: a long history, for paging
  const annaIvan = personalChat([anna, ivan]);
  const lines = [
    'Привет! Как дела?', 'Привет, всё отлично, работаю над релизом.', 'Когда созвонимся?', 'Давай завтра в 11?',
    'Отлично, договорились 👍', 'Посмотрел твой пул-реквест, пара замечаний в комментариях.', 'Спасибо, сейчас поправлю.',
    'Ты видел новое письмо от заказчика?', 'Да, они хотят перенести демо на пятницу.', 'Нормально, успеем.',
    'Кофе в обед?', 'Конечно, в той кофейне у парка?', 'Вечером идём на тренировку?', 'Сегодня не получится, завтра точно.',
    'Сборка снова упала на тестах 😅', 'Перезапустил, теперь зелёная.', 'Скинь, пожалуйста, ссылку на документацию.',
    'Вот она: https://example.com/page', 'Как прошли выходные?', 'Ездили за город, погода была чудесная!',
    'Завтра дождь обещают.', 'Тогда работаем из дома.', 'Кто-нибудь знает, где ключ от переговорки?', 'У Ольги на столе.',
    'Готово, выкатил на стенд.', 'Проверю через полчаса.', 'Есть минутка?', 'Да, звони.',
    'Нашёл причину бага: гонка при обновлении кэша.', 'Ого, хорошая находка!', 'Статья по теме: https://habr.com/ru/articles/700000/',
    'Спасибо, почитаю вечером.', 'С днём рождения Сергея скидываемся?', 'Да, я в деле.', 'Во сколько встреча?', 'В 15:30, в большой переговорке.',
    'Отправил тебе отчёт.', 'Получил, спасибо!', 'Хорошего вечера!', 'И тебе 🙂',
  ];
  const rand = rng(42);
  const N = 420;
  const span = 75 * DAY;
  let prev: Planned | undefined;
  const longHistory: Planned[] = [];
  for (let i = 0; i < N; i++) {
    const author = rand() < 0.5 ? anna : ivan;
    const when = span * (1 - i / N) + 10 * MIN - Math.floor(rand() * 20) * MIN;
    let p: Planned;
    if (i % 47 === 13) p = say(annaIvan, author, when, '', { type: 'images', files: [photo(i)] });
    else if (i % 61 === 20) p = say(annaIvan, author, when, '', { type: 'voices', files: [voice(i)] });
    else if (i === 150) p = say(annaIvan, ivan, when, '', { type: 'documents', files: [{ kind: 'documents', name: 'Отчёт за квартал.pdf', blob: media.report }] });
    else if (i === 300) p = say(annaIvan, anna, when, '', { type: 'audios', files: [{ kind: 'audios', name: 'Утренняя мелодия.wav', blob: media.tune }] });
    else if (i % 23 === 5 && prev) p = say(annaIvan, author, when, 'Согласен, так и сделаем.', { reply: prev });
    else p = say(annaIvan, author, when, lines[Math.floor(rand() * lines.length)], { edited: i % 97 === 3 });
    longHistory.push(p);
    prev = p;
  }
  say(annaIvan, ivan, 6 * MIN, 'Смотри, какие фотографии с выходных', { type: 'images', files: [photo(1), photo(2), photo(3)] });
  say(annaIvan, ivan, 5 * MIN, 'Завтра в 10:00 планёрка, не забудь 🙂');

  // Анна and Мария: a few unread
  const annaMaria = personalChat([anna, maria]);
  say(annaMaria, anna, 3 * DAY, 'Маша, привет! Вернёшь книгу на неделе?');
  say(annaMaria, maria, 3 * DAY - 10 * MIN, 'Привет! Да, в четверг занесу.');
  say(annaMaria, anna, 3 * DAY - 12 * MIN, 'Супер, спасибо!');
  say(annaMaria, maria, 2 * HOUR, 'Аня, ты свободна в субботу?');
  say(annaMaria, maria, 2 * HOUR - MIN, 'Хотим собраться у меня, поиграть в настолки.');
  say(annaMaria, maria, 2 * HOUR - 2 * MIN, 'Будут Лена и Дима 😊');

  // Анна and Дмитрий: more unread than one page
  const annaDmitry = personalChat([anna, dmitry]);
  say(annaDmitry, anna, 10 * DAY, 'Дима, пришли, пожалуйста, фотографии с конференции.');
  say(annaDmitry, dmitry, 10 * DAY - HOUR, 'Конечно, вечером всё скину.');
  for (let i = 0; i < 40; i++) say(annaDmitry, dmitry, 9 * DAY - i * 30 * MIN, i % 8 === 0 ? '' : `Фото ${i + 1} из 40, доклад №${Math.floor(i / 5) + 1}`, i % 8 === 0 ? { type: 'images', files: [photo(i)] } : {});

  // Анна and Елена: muted
  const annaElena = personalChat([anna, elena]);
  say(annaElena, elena, 5 * DAY, 'Анна, добрый день! Напоминаю про оплату кружка.');
  say(annaElena, anna, 5 * DAY - HOUR, 'Спасибо, оплачу сегодня.');
  say(annaElena, elena, DAY, 'Занятие в среду переносится на 18:00.');
  annaElena.muted.add(anna.id);

  // a group that Анна owns
  const hike = personalChat([anna, ivan, maria, dmitry, alexey], { name: 'Поход на Эльбрус 🏔', description: 'Планируем восхождение в июле. Снаряжение, билеты, маршрут.', pic: 2 });
  say(hike, anna, 30 * DAY, 'Анна Смирнова создала группу «Поход на Эльбрус 🏔»', { type: 'system' });
  say(hike, anna, 30 * DAY - MIN, 'Всем привет! Предлагаю обсуждать поход здесь.');
  say(hike, ivan, 30 * DAY - 5 * MIN, 'Отличная идея! Я за.');
  say(hike, maria, 29 * DAY, 'А какие даты?');
  say(hike, anna, 29 * DAY - 10 * MIN, 'Вторая половина июля, точнее решим позже. @ivan_petrov, посмотришь билеты?');
  say(hike, ivan, 29 * DAY - 20 * MIN, 'Посмотрю на выходных.');
  say(hike, anna, 20 * DAY, '', { type: 'documents', files: [{ kind: 'documents', name: 'Список снаряжения.txt', blob: media.gearList }] });
  say(hike, dmitry, 20 * DAY - HOUR, 'Спальники у меня есть, два штуки.');
  say(hike, alexey, 12 * DAY, '', { type: 'voices', files: [voice(1)] });
  say(hike, maria, 4 * HOUR, 'Вот маршрут прошлогодней группы', { type: 'images', files: [photo(3)] });
  say(hike, ivan, 3 * HOUR, 'Билеты на 18 июля есть, брать?');
  say(hike, dmitry, 3 * HOUR - 5 * MIN, 'Бери!');
  say(hike, maria, 3 * HOUR - 7 * MIN, 'Я тоже за 18-е.');
  say(hike, alexey, 2 * HOUR, 'Отлично, тогда решено 🎉');

  // a group where Анна is a member; pinned
  const books = personalChat([maria, anna, elena, tatiana], { name: 'Книжный клуб', description: 'Одна книга в месяц и встреча по субботам.', pic: 1 });
  say(books, maria, 40 * DAY, 'Мария Кузнецова создала группу «Книжный клуб»', { type: 'system' });
  const bookQ = say(books, maria, 40 * DAY - MIN, 'В этом месяце читаем «Мастера и Маргариту». Кто уже начал?');
  say(books, elena, 39 * DAY, 'Я на середине, очень нравится!');
  say(books, anna, 39 * DAY - HOUR, 'Перечитываю, в который раз ❤️', { reply: bookQ });
  say(books, tatiana, 7 * DAY, 'Встреча в субботу в 12:00 в «Читай-городе» на Тверской.');
  say(books, anna, 7 * DAY - 30 * MIN, 'Буду!');
  books.pinned.add(anna.id);

  // a private chat whose other side deleted the account
  const annaGone = personalChat([anna, gone]);
  say(annaGone, gone, 60 * DAY, 'Анна, спасибо за помощь с проектом!');
  say(annaGone, anna, 60 * DAY - HOUR, 'Всегда пожалуйста!');

  // enough personal chats for a second page of the chat list
  const small: Array<[UserRec, number, string, string]> = [
    [alexey, 15, 'Аня, скинешь макеты нового экрана?', 'Да, уже в папке проекта.'],
    [olga, 16, 'Анна, спасибо за вчерашнюю презентацию!', 'Рада, что понравилось!'],
    [sergey, 17, 'Привет! Можешь посмотреть логи деплоя?', 'Посмотрела, всё чисто.'],
    [tatiana, 18, 'Идём в субботу на встречу клуба?', 'Конечно!'],
    [natalia, 19, 'Анна, пришлите, пожалуйста, резюме проекта.', 'Отправила на почту.'],
    [mikhail, 21, 'Привет! Как тебе новый дашборд?', 'Очень удобно, спасибо!'],
  ];
  for (const [u, days, q, a] of small) {
    const c = personalChat([anna, u]);
    say(c, u, days * DAY, q);
    say(c, anna, days * DAY - 15 * MIN, a);
  }

  // a chat without Анна, for the second demo user
  const ivanSergey = personalChat([ivan, sergey]);
  say(ivanSergey, sergey, DAY, 'Иван, сервер мониторинга опять ругается на диск.');
  say(ivanSergey, ivan, DAY - 10 * MIN, 'Почищу логи, спасибо что сказал.');

  // company chats
  const annaOlga = companyChat(north.id, [eAnnaN, eOlga]);
  say(annaOlga, olga, 6 * DAY, 'Анна, добрый день! Подготовьте, пожалуйста, план релиза к понедельнику.');
  say(annaOlga, anna, 6 * DAY - 30 * MIN, 'Добрый день, Ольга! Конечно, сделаю.');
  say(annaOlga, anna, 3 * DAY, '', { type: 'documents', files: [{ kind: 'documents', name: 'План релиза.pdf', blob: media.plan }] });
  say(annaOlga, olga, 3 * DAY - HOUR, 'Спасибо, отличный план.');

  const team = companyChat(north.id, [eAlexey, eAnnaN, eIvanN, eSergey, eTatiana, eKirill], { name: 'Команда разработки', description: 'Рабочие вопросы команды. Стендап каждый день в 10:00.', pic: 0 });
  say(team, alexey, 90 * DAY, 'Алексей Волков создал группу «Команда разработки»', { type: 'system' });
  const teamLines: Array<[UserRec, string]> = [
    [alexey, 'Коллеги, доброе утро! Стендап через 5 минут.'], [ivan, 'Иду.'], [tatiana, 'Нашла регрессию в поиске, завела задачу.'],
    [anna, 'Посмотрю после обеда.'], [sergey, 'Обновил стенд до последней версии.'], [ivan, 'Миграции прошли успешно.'],
    [anna, 'Исправила поиск, @tatiana_lebedeva проверь, пожалуйста.'], [tatiana, 'Проверила, всё работает 👍'],
    [alexey, 'Релиз в четверг, прошу всех закрыть задачи до среды.'], [sergey, 'Я сегодня на больничном, на связи в мессенджере.'],
    [ivan, 'Выздоравливай!'], [anna, 'Скорее поправляйся!'],
  ];
  teamLines.forEach(([u, t], i) => say(team, u, 5 * DAY - i * 3 * HOUR, t));
  const forwarded = say(team, alexey, 20 * HOUR, 'Напоминание: ретроспектива в пятницу в 16:00.');
  say(annaIvan, anna, 4 * MIN, '', { forward: forwarded, text: forwarded.text });

  const all = companyChat(north.id, [eOlga, eAnnaN, eAlexey, eIvanN, eSergey, eTatiana], { name: 'Северный ветер — общий', description: 'Новости компании.', pic: 3 });
  say(all, olga, 50 * DAY, 'Ольга Новикова создала группу «Северный ветер — общий»', { type: 'system' });
  say(all, olga, 14 * DAY, 'Коллеги, в пятницу корпоратив! Сбор в 19:00.');
  say(all, tatiana, 14 * DAY - HOUR, 'Ура! 🎉');
  say(all, olga, HOUR, 'Напоминаю: завтра офис закрыт на санобработку, работаем удалённо.');

  const analyticsChat = companyChat(horizon.id, [eNatalia, eAnnaH, eMikhail], { name: 'Аналитика', description: 'Группа аналитики АО «Горизонт».', pic: 1 });
  say(analyticsChat, natalia, 8 * DAY, 'Наталья Козлова создала группу «Аналитика»', { type: 'system' });
  say(analyticsChat, natalia, 8 * DAY - MIN, 'Коллеги, нужен отчёт по воронке продаж за квартал.');
  say(analyticsChat, mikhail, 7 * DAY, 'Соберу данные к среде.');
  say(analyticsChat, anna, 7 * DAY - HOUR, 'Я сделаю визуализацию.');
  const annaMikhail = companyChat(horizon.id, [eAnnaH, eMikhail]);
  say(annaMikhail, mikhail, 2 * DAY, 'Анна, какие метрики берём для отчёта?');
  say(annaMikhail, anna, 2 * DAY - 20 * MIN, 'Конверсию по шагам и средний чек.');

  // ---- write the history in creation order, so ids grow with time ---------
  plan.sort((a, b) => a.at - b.at);
  for (const p of plan) {
    const files = (p.files ?? []).map((f) =>
      db.addFile(
        { name: f.name, extension: f.name.split('.').pop() ?? '', kind: f.kind, user_id: p.author, chat_id: p.chat.id, created_at: iso(p.at) },
        f.blob,
      ).id,
    );
    const m = db.addMessage({
      chat_id: p.chat.id,
      author_id: p.author,
      text: p.text ?? '',
      type: p.type ?? 'text',
      file_ids: p.forward ? db.messages.get(p.forward.id!)!.file_ids : files,
      created_at: iso(p.at),
      reply_to_id: p.reply?.id ?? null,
      forwarded_from_id: p.forward?.id ?? null,
      is_edited: p.edited ?? false,
    });
    if (p.forward) m.type = db.messages.get(p.forward.id!)!.type;
    p.id = m.id;
  }

  // ---- read marks: everyone has read everything, except these ------------
  const unread: Array<[ChatRec, UserRec, number]> = [
    [annaIvan, anna, 2], [annaIvan, ivan, 1], [annaMaria, anna, 3], [annaDmitry, anna, 40], [annaElena, anna, 1],
    [hike, anna, 5], [team, anna, 0], [all, anna, 1], [analyticsChat, anna, 0], [annaMikhail, anna, 0],
  ];
  for (const chat of db.chats.values()) {
    const last = db.lastMessage(chat.id);
    for (const uid of db.memberUserIds(chat)) if (last) chat.read.set(uid, last.id);
  }
  for (const [chat, user, n] of unread) {
    const others = db.messagesOf(chat.id).filter((m) => m.author_id !== user.id && m.type !== 'system');
    if (n > 0 && others.length >= n) chat.read.set(user.id, others[others.length - n].id - 1);
  }
}
