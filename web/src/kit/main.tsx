import { StrictMode, useState, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { LazyMotion, loadMotionEngine } from '@/shared/lib/motion';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { setTheme, useTheme, isTheme } from '@/shared/lib/theme';
import { useArray } from '@/shared/hooks/use-array';
import { useYup } from '@/shared/hooks/use-yup';
import {
  Avatar,
  Box,
  Button,
  Card,
  Collapse,
  ContextMenu,
  Counter,
  Dropdown,
  Emoji,
  Icons,
  Input,
  LoadingIndicator,
  Modal,
  Notification,
  Slider,
  Steps,
  Switch,
  TabBar,
  Title,
  configureEmoji,
  Audio,
  AudioEngine,
} from '@/shared/ui';
import type { CardTypes, ContextMenuTypes, TabBarTypes, TitleTypes } from '@/shared/ui';
import { baseIconNames } from '@/shared/ui/icons';
import { samplePicture } from './sample-picture';
import { MediaSection } from './media';
import { CanvasSection } from './canvas';
import styles from './kit.module.css';
import { wireCore } from '@/app/wiring';

const params = new URLSearchParams(location.search);
const wantedTheme = params.get('theme');
if (isTheme(wantedTheme)) setTheme(wantedTheme);
// the kit's media items fetch through the page's HTTP client, as the app's do
wireCore();
configureEmoji({ style: params.get('emoji') === 'apple' ? 'apple' : 'native' });

function Section({ title, icon, wide, children, id }: { title: string; icon?: ReactNode; wide?: boolean; children: ReactNode; id?: string }) {
  return (
    <section className={`${styles.section} ${wide ? styles.wide : ''}`} data-testid={id}>
      <div className={styles.sectionTitle}>
        {icon}
        <Title variant="H3B" active>
          {title}
        </Title>
      </div>
      {children}
    </section>
  );
}

const titleVariants: TitleTypes.TitleVariants[] = [
  'H1', 'H2', 'H3B', 'H3S', 'H3M', 'H3R', 'H4S', 'H4M', 'H4R', 'Body16', 'Body14', 'caption1S', 'caption1M', 'caption2S', 'caption2M',
];

function Typography() {
  return (
    <Section title="Типографика" icon={<Icons variant="edit" />} id="typography">
      <div className={styles.column}>
        {titleVariants.map((v) => (
          <Title key={v} variant={v}>
            {v} — Съешь же ещё этих мягких булок
          </Title>
        ))}
        <Title variant="H4M" primary={false}>
          Вторичный текст
        </Title>
        <div className={styles.row}>
          <Title variant="H4S" width="auto" color="red">
            Ошибка
          </Title>
          <Title variant="H4S" width="auto" color="green">
            Готово
          </Title>
          <Title variant="H4S" width="auto" color="inactive">
            Неактивно
          </Title>
          <Title variant="H4S" width="auto" active>
            Действие
          </Title>
        </div>
        <Title variant="Body14" textWrap>
          Длинный текст переносится по словам и не вылезает за край карточки, даже если в нём встречается оченьдлинноесловобезпробелов.
        </Title>
        <Title variant="H4M" replaceEmoji>
          С эмодзи: привет 👋 отличная работа 🎉🔥
        </Title>
      </div>
    </Section>
  );
}

function Buttons() {
  const [loading, setLoading] = useState(false);
  return (
    <Section title="Кнопки" icon={<Icons variant="check-circle" />} id="buttons">
      <div className={styles.column}>
        <Button>Отправить сообщение</Button>
        <Button variant="secondary" prefixIcon={<Icons variant="add-contact" />}>
          Добавить контакт
        </Button>
        <Button variant="shadow" size="m" prefixIcon={<Icons variant="call" />}>
          Позвонить
        </Button>
        <Button variant="inherit" active prefixIcon={<Icons variant="settings" />}>
          Настройки
        </Button>
        <div className={styles.row}>
          <Button chips>Все</Button>
          <Button chips variant="secondary">
            Личные
          </Button>
          <Button chips variant="secondary" disabled>
            Недоступно
          </Button>
          <Button chips loading={loading} onClick={() => setLoading((v) => !v)}>
            {loading ? 'Загрузка' : 'Загрузить'}
          </Button>
        </div>
        <div className={styles.row}>
          <Button width={120} height={72} variant="shadow" direction="vertical" prefixIcon={<Icons variant="videocam-outlined" />}>
            Видео
          </Button>
          <Button width={120} height={72} variant="shadow" direction="vertical" prefixIcon={<Icons variant="microphone" />}>
            Звук
          </Button>
          <Button.Circle variant="primary" aria-label="Позвонить">
            <Icons variant="call" />
          </Button.Circle>
          <Button.Circle variant="secondary" aria-label="Поиск">
            <Icons variant="search" />
          </Button.Circle>
          <Button.Circle variant="inherit" aria-label="Ещё">
            <Icons variant="more" />
          </Button.Circle>
          <Button.Circle variant="primary" size={48} style={{ background: 'var(--control-negative)' }} aria-label="Завершить">
            <Icons variant="call-end" />
          </Button.Circle>
        </div>
      </div>
    </Section>
  );
}

function Inputs() {
  const yup = useYup();
  const nickname = Input.use({ yupSchema: yup.checkNickname(), realtimeValidate: true, initialValue: 'ivan' });
  const name = Input.use({ onlyType: 'letters', initialValue: 'Анна-Мария' });
  const search = Input.use({});
  const about = Input.use({ initialValue: 'Люблю горы\nи хороший кофе' });
  const phone = Input.use({ onlyType: 'number', initialValue: '9161234567' });
  const [text, setText] = useState('Привет! Как дела? 😊');
  return (
    <Section title="Поля ввода" icon={<Icons variant="keyboard" />} id="inputs">
      <div className={styles.column}>
        <Input {...search} prefixIcon="search" clearIcon />
        <Input {...name} title="Имя" placeholder="Введите имя" clearIcon />
        <Input {...nickname} title="Никнейм" prefix="@" placeholder="nickname" />
        <Input {...about} title="О себе" rows={3} placeholder="Пара слов о себе" />
        <Input.Phone {...phone} />
        <div className={styles.composer}>
          <Button.Circle variant="inherit" aria-label="Прикрепить">
            <Icons variant="attach-file" />
          </Button.Circle>
          <div style={{ flex: 1, minWidth: 0, paddingBottom: 10 }}>
            <Input.Textarea value={text} textChange={setText} placeholder="Написать сообщение…" lineBreak visibleEmoji />
          </div>
          <Button.Circle variant="primary" aria-label="Отправить">
            <Icons variant="send" />
          </Button.Circle>
        </div>
      </div>
    </Section>
  );
}

const people = ['Анна Петрова', 'Борис Волков', 'Дарья Егорова', 'Илья Ким', 'Наталья Орлова', 'Сергей Тихонов', 'Юлия Эйхман', 'ёжик', '7 Sky'];

function Avatars() {
  return (
    <Section title="Аватары" icon={<Icons variant="profile" />} id="avatars">
      <div className={styles.row}>
        {people.map((p) => (
          <Avatar key={p} name={p} size={44} />
        ))}
      </div>
      <div className={styles.row}>
        <Avatar name="Анна Петрова" img={samplePicture} size={64} networkStatus="online" />
        <Avatar name="Мария" size={64} employeeStatuses="business trip" />
        <Avatar name="Группа дизайна" size={64} circle={false} />
        <Avatar size={64} photoIcon />
        <Avatar size={64} />
        <Avatar size={64} name="Загрузка" loading />
      </div>
      <div className={styles.row}>
        <Avatar.Change name="Анна Петрова" img={samplePicture} size={120} menuFixed />
        <Avatar.Change size={120} photoIcon />
      </div>
    </Section>
  );
}

type Person = { id: number; title: string; subtitle: string; status?: string; company?: string; img?: string };
const contacts: Person[] = [
  { id: 1, title: 'Анна Петрова', subtitle: 'в сети', status: 'online', img: samplePicture },
  { id: 2, title: 'Борис Волков', subtitle: 'был(а) вчера в 21:14' },
  { id: 3, title: 'Дарья Егорова', subtitle: 'Дизайнер', company: 'Tolvek' },
  { id: 4, title: 'Илья Ким', subtitle: 'Разработчик', status: 'online' },
  { id: 5, title: 'Наталья Орлова', subtitle: 'был(а) 5 минут назад' },
];

function Cards() {
  const selected = useArray<{ id: number | string }>({ initialArr: [{ id: 2 }] });
  const [active, setActive] = useState<number>(1);
  const items: CardTypes.CardListItem[] = contacts.map((c) => ({
    id: c.id,
    title: c.title,
    subtitle: c.subtitle,
    img: c.img,
    avatarNetworkStatus: c.status,
    companyNames: c.company ? [c.company] : undefined,
    onClick: () => setActive(c.id),
  }));
  return (
    <Section title="Карточки" icon={<Icons variant="contacts" />} id="cards">
      <div className={styles.panel}>
        <Card size="l" title="Анна Петрова" subtitle="+7 (916) 123-45-67" img={samplePicture} avatarNetworkStatus="online" />
      </div>
      <Title variant="caption1M" primary={false}>
        Выбрано: {selected.length}
      </Title>
      <Card.List items={items} selected={selected} activeItem={active} />
      <Card.List
        items={[
          { id: 10, title: 'Избранное', subtitle: 'Сохранённые сообщения', icon: <Button.Circle variant="primary"><Icons variant="pin" /></Button.Circle> },
          { id: 11, title: 'Илья Ким', subtitle: 'участник', remove: () => undefined, size: 's' },
        ]}
      />
    </Section>
  );
}

const tabs: TabBarTypes.TabBarItem[] = [
  { id: 1, title: 'Все' },
  { id: 2, title: 'Личные' },
  { id: 3, title: 'Tolvek' },
  { id: 4, title: 'Архив' },
];
const iconTabs: TabBarTypes.TabBarItem[] = [
  { id: 1, icon: 'chat', title: 'Чаты' },
  { id: 2, icon: 'contacts', title: 'Контакты' },
  { id: 3, icon: 'call', title: 'Звонки' },
  { id: 4, icon: 'settings', title: 'Настройки' },
];

function Controls() {
  const [tab, setTab] = useState(1);
  const [iconTab, setIconTab] = useState(1);
  const [on, setOn] = useState(true);
  const [off, setOff] = useState(false);
  const [volume, setVolume] = useState(60);
  const [count, setCount] = useState(7);
  return (
    <Section title="Элементы управления" icon={<Icons variant="settings" />} id="controls">
      <TabBar items={tabs} activeItemId={tab} clickTab={(t) => setTab(t.id)} />
      <TabBar items={iconTabs} activeItemId={iconTab} variant="icons" clickTab={(t) => setIconTab(t.id)} />
      <TabBar.WithLine
        items={[
          { id: 1, title: 'Медиа' },
          { id: 2, title: 'Файлы' },
          { id: 3, title: 'Голосовые' },
          { id: 4, title: 'Ссылки' },
        ]}
        activeItemId={1}
      />
      <div className={styles.row}>
        <Switch checked={on} onChange={setOn} />
        <Title variant="H4M" width="auto">
          Уведомления
        </Title>
        <Switch checked={off} onChange={setOff} />
        <Title variant="H4M" width="auto">
          Автозапуск
        </Title>
      </div>
      <Slider min={0} max={100} value={volume} onChange={(v) => setVolume(v as number)} />
      <div className={styles.row}>
        <Counter>{count}</Counter>
        <Counter height={20}>{42}</Counter>
        <Counter height={20} variant="negative">
          {1000}
        </Counter>
        <Counter zeroVisible>{0}</Counter>
        <Button chips variant="secondary" onClick={() => setCount((c) => c + 1)}>
          +1
        </Button>
        <Button chips variant="secondary" onClick={() => setCount((c) => Math.max(0, c - 1))}>
          −1
        </Button>
      </div>
      <div className={styles.row}>
        <Steps stepsCount={3} activeStep={2} />
      </div>
      <div className={styles.row}>
        <LoadingIndicator />
        <LoadingIndicator size={20} primary={false} />
        <LoadingIndicator.Downloaded size={36} />
        <div style={{ position: 'relative', width: 160, height: 40, borderRadius: 12, background: 'var(--bg-primary)', overflow: 'hidden' }}>
          <LoadingIndicator.Glare />
        </div>
      </div>
      <div className={styles.panel}>
        <Collapse title="Отдел разработки" subtitle="12 сотрудников" isOpen>
          <Card.List items={contacts.slice(2, 4).map((c) => ({ id: c.id, title: c.title, subtitle: c.subtitle, size: 's' }))} />
        </Collapse>
        <Collapse title="Отдел продаж" subtitle="8 сотрудников">
          <Title variant="H4M">…</Title>
        </Collapse>
      </div>
    </Section>
  );
}

function Dialogs() {
  const modal = Modal.use<{ name: string }>();
  const confirm = Modal.useConfirm<{ img?: string; id: number }>((answer) => {
    if (answer) toasts.info({ title: 'Чат удалён', body: 'История переписки очищена' });
  });
  const toasts = Notification.use();
  const [menu, setMenu] = useState(false);
  const [drop, setDrop] = useState(false);
  const menuItems: ContextMenuTypes.ContextMenuItem[] = [
    { id: 1, title: 'Ответить', icon: <Icons variant="reply" />, callback: () => setMenu(false) },
    { id: 2, title: 'Переслать', icon: <Icons variant="redirect" />, callback: () => setMenu(false) },
    { id: 3, title: 'Копировать', icon: <Icons variant="copy" />, callback: () => setMenu(false) },
    { id: 4, title: 'Скрытый', icon: <Icons variant="lock" />, callback: () => undefined, hidden: true },
    { id: 5, title: 'Удалить', icon: <Icons variant="delete" />, callback: () => setMenu(false), isRed: true },
  ];
  return (
    <Section title="Диалоги и всплывающие окна" icon={<Icons variant="messages" />} id="dialogs">
      <div className={styles.row}>
        <Button chips data-testid="open-modal" onClick={() => modal.open({ name: 'Анна Петрова' })}>
          Открыть окно
        </Button>
        <Button
          chips
          variant="secondary"
          data-testid="open-confirm"
          onClick={() => confirm.open({ id: 1 }, { title: 'Удалить чат?', subtitle: 'Вся история переписки будет удалена без возможности восстановления', okText: 'Удалить' })}
        >
          Подтверждение
        </Button>
        <Button
          chips
          variant="secondary"
          data-testid="open-toasts"
          onClick={() => {
            toasts.info({ title: 'Новое сообщение', body: 'Анна Петрова: Привет! Созвонимся в 15:00?' });
            toasts.error({ title: 'Не удалось отправить', body: 'Проверьте подключение к сети' });
            toasts.inDev();
          }}
        >
          Уведомления
        </Button>
        <Button chips variant="shadow" data-testid="open-menu" onContextMenu={(e) => { e.preventDefault(); setMenu(true); }} onClick={() => setMenu(true)}>
          Меню (ПКМ)
        </Button>
        <Button chips variant="shadow" data-testid="open-dropdown" onClick={() => setDrop((v) => !v)}>
          Выпадающий блок
        </Button>
      </div>
      <ContextMenu items={menuItems} visible={menu} trigger="mouseup" clickAway={() => setMenu(false)} />
      <Dropdown
        visible={drop}
        trigger="mouseup"
        clickAway={() => setDrop(false)}
        content={
          <div className={styles.dropdownBox}>
            <Title variant="H4S">Статус</Title>
            <Title variant="H4M" primary={false} textWrap>
              Выпадающий блок держится в пределах окна
            </Title>
          </div>
        }
      />
      <Modal {...modal}>
        <div className={styles.modalBody}>
          <Title variant="H2" textAlign="center">
            Профиль
          </Title>
          <div style={{ display: 'flex', justifyContent: 'center' }}>
            <Avatar name={modal.payload?.name} img={samplePicture} size={96} networkStatus="online" />
          </div>
          <Title variant="H3S" textAlign="center">
            {modal.payload?.name}
          </Title>
          <Title variant="H4M" primary={false} textAlign="center">
            в сети
          </Title>
          <div className={styles.row} style={{ justifyContent: 'center' }}>
            <Button.Circle variant="primary" aria-label="Написать">
              <Icons variant="chat" />
            </Button.Circle>
            <Button.Circle variant="primary" aria-label="Позвонить">
              <Icons variant="call" />
            </Button.Circle>
            <Button.Circle variant="primary" aria-label="Видео">
              <Icons variant="videocam" />
            </Button.Circle>
          </div>
          <Button variant="secondary" onClick={modal.close}>
            Закрыть
          </Button>
        </div>
      </Modal>
      <Modal.Confirm {...confirm} />
    </Section>
  );
}

function Motion() {
  const [step, setStep] = useState(0);
  const [visible, setVisible] = useState(true);
  return (
    <Section title="Анимация" icon={<Icons variant="reload" />} id="motion">
      <div className={styles.row}>
        <Button chips variant="secondary" onClick={() => setStep((s) => (s + 1) % 3)}>
          Дальше
        </Button>
        <Button chips variant="secondary" onClick={() => setVisible((v) => !v)}>
          {visible ? 'Скрыть' : 'Показать'}
        </Button>
      </div>
      <Box.Replace
        className={styles.replaceBox}
        items={[
          { item: <Title variant="H4M">Шаг 1: номер телефона</Title>, visible: step === 0 },
          { item: <Title variant="H4M">Шаг 2: код из СМС</Title>, visible: step === 1 },
          { item: <Title variant="H4M">Шаг 3: имя и фото</Title>, visible: step === 2 },
        ]}
      />
      <Box.Animated visible={visible} animationVariant="autoHeight" className={styles.replaceBox}>
        <Title variant="H4M" textWrap>
          Блок появляется и скрывается плавно
        </Title>
      </Box.Animated>
      <Box className={styles.replaceBox} loading />
      <Box className={styles.replaceBox} error="Не удалось загрузить данные" />
    </Section>
  );
}

function IconsSection() {
  return (
    <Section title="Иконки" icon={<Icons variant="gallery" />} wide id="icons">
      <div className={styles.icons}>
        {baseIconNames.map((name) => (
          <div key={name} className={styles.iconCell} title={name}>
            <Icons variant={name} />
            {name}
          </div>
        ))}
      </div>
      <div className={styles.row}>
        {(['play', 'pause', 'play-outline', 'pause-outline', 'stop', 'prev', 'next', 'repeat', 'list-repeat', 'list-visible', 'random', 'mute', 'unmute', 'full', 'no-full'] as const).map((v, i) => (
          <Icons.Player key={v} variant={v} active={i % 4 !== 3} />
        ))}
      </div>
      <div className={styles.row}>
        <Icons.Document variant="pptx" size={36} />
        <Icons.Document variant="doc" size={36} />
        <Icons.Document variant="xls" size={36} />
        <Icons.Document variant="zip" />
        <Icons.Devices variant="phone" />
        <Icons.Devices variant="desktop" />
        <Icons.Devices variant="unknown" />
        {(['russia', 'armenia', 'belarus', 'kazakhstan', 'kyrgyzstan', 'uzbekistan'] as const).map((c) => (
          <Icons.Countries key={c} variant={c} size={28} />
        ))}
        {(['color', 'pencil', 'arrow', 'rect', 'circle', 'undo', 'redo'] as const).map((c, i) => (
          <Icons.Canvas key={c} variant={c} active={i === 1} />
        ))}
        <Icons.NetworkIndicator size={28} />
        <Icons.ArrowAnimated activeAnimate />
        <Icons.BroomAnimated activeAnimate />
        <Icons.CallAnimated activeAnimate />
        <Icons variant="videocam-pulse" />
      </div>
      <div className={styles.row}>
        <Icons.Picture variant="music" size={96} />
        <Icons.Picture variant="auth-ad" size={96} />
        <Icons.Picture variant="not-found" size={96} text="Ничего не найдено" />
      </div>
    </Section>
  );
}

function EmojiSection() {
  const [picked, setPicked] = useState('');
  return (
    <Section title="Эмодзи" icon={<Icons variant="emoji" />} id="emoji">
      <div className={styles.row}>
        {['😀', '😂', '😍', '👍', '🎉', '🔥', '🚀', '🐱'].map((e) => (
          <Emoji.Item key={e} emoji={e} size={28} clickOnEmoji={(x) => setPicked((p) => p + x)} />
        ))}
      </div>
      <div className={styles.row} style={{ justifyContent: 'space-between' }}>
        <Title variant="H4M" width="auto">
          {picked ? `Выбрано: ${picked}` : 'Нажмите на эмодзи'}
        </Title>
        <Emoji clickOnEmoji={(x) => setPicked((p) => p + x)} />
      </div>
    </Section>
  );
}

function Kit() {
  const theme = useTheme();
  return (
    <div className={styles.page}>
      <header className={styles.header}>
        <span className={styles.logo}>
          <Icons variant="chat" />
        </span>
        <Title variant="H2" width="auto">
          Tolvek · UI kit
        </Title>
        <span className={styles.spacer} />
        <div className={styles.themeSwitch}>
          Тёмная тема
          <Switch className="theme-switch" checked={theme.value === 'dark'} onChange={(dark) => theme.set(dark ? 'dark' : 'light')} aria-label="Тёмная тема" />
        </div>
      </header>
      <main className={styles.grid}>
        <Buttons />
        <Inputs />
        <Typography />
        <Avatars />
        <Cards />
        <Controls />
        <Dialogs />
        <Motion />
        <EmojiSection />
        <IconsSection />
        <CanvasSection />
        <MediaSection />
      </main>
      <div className={styles.player}>
        <Audio.Player sliderPosition="top" />
      </div>
      <Notification />
    </div>
  );
}

// avatars fetch their pictures through the query cache, as in the app
const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <QueryClientProvider client={queryClient}>
      <LazyMotion features={loadMotionEngine}>
        <AudioEngine>
          <Kit />
        </AudioEngine>
      </LazyMotion>
    </QueryClientProvider>
  </StrictMode>,
);
