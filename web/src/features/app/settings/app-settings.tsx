import { useEffect, useRef, useState } from 'react';
import { Button, Icons, Modal, Switch } from '@/shared/ui';
import { checkUpdate, hostIsRunning, invokePlugin, Plugins, updateAction } from '@/shared/lib/host';
import { useTheme, Themes } from '@/shared/lib/theme';
import { appApi, appService, appStore } from '@/entities/app';
import { viewerApi } from '@/entities/viewer';
import { chatStore } from '@/entities/chat';
import { useSignOut } from '@/entities/auth';
import { AppSettingsView, type SettingsRow } from './ui/app-settings-view';
import { SessionModal } from './session-modal';
import { CacheModal } from './cache-modal';

const isAutostartOn = () => invokePlugin<boolean>('autostart', 'isEnabled').then((on) => on === true);

/**
 * Keeps the autostart entry in step with the switch. The switch shows what the host reports:
 * read when the list opens, and again when turning it on or off failed.
 */
function useAutostart(inHost: boolean) {
  const autostart = appStore.use.autostart();
  // the state the host last reported; a store change to it sends nothing
  const reported = useRef<boolean | undefined>(undefined);
  const shown = useRef(autostart.value);
  // counts the switch's changes: a read asked before one must not undo it
  const changes = useRef(0);

  useEffect(() => {
    if (!inHost) return;
    let live = true;
    const asked = changes.current;
    isAutostartOn()
      .then((on) => {
        if (!live || changes.current !== asked) return;
        reported.current = on;
        appStore.getState().autostart.set(on);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [inHost]);

  useEffect(() => {
    if (shown.current === autostart.value) return; // the value the list opened with
    shown.current = autostart.value;
    changes.current++;
    if (!inHost || autostart.value === reported.current) return;
    const wanted = autostart.value;
    (wanted ? Plugins.autostart.enable() : Plugins.autostart.disable())
      .then(() => {
        reported.current = wanted;
      })
      .catch(async () => {
        try {
          const asked = changes.current;
          const on = await isAutostartOn();
          if (changes.current !== asked) return;
          reported.current = on;
          appStore.getState().autostart.set(on);
        } catch {
          /* nothing more is known */
        }
      });
  }, [autostart.value, inHost]);

  return autostart;
}

function useUpdateAvailable(inHost: boolean) {
  const [available, setAvailable] = useState(false);
  useEffect(() => {
    if (!inHost) return;
    let live = true;
    checkUpdate()
      .then((r) => live && setAvailable(r.shouldUpdate))
      .catch(() => live && setAvailable(false));
    return () => {
      live = false;
    };
  }, [inHost]);
  return available;
}

/** The application settings of the signed-in user. */
export function AppSettings() {
  const inHost = hostIsRunning();
  const autostart = useAutostart(inHost);
  const updateAvailable = useUpdateAvailable(inHost);
  const notifications = appStore.use.enableNotifications();
  const visibleChatGpt = chatStore.use.visibleChatGpt();
  const theme = useTheme();
  const { data: profile } = viewerApi.handleGetViewer();
  const globalMute = appApi.handleGlobalMute();
  const { signOut, deleteAccount } = useSignOut();
  const sessionModal = Modal.use();
  const cacheModal = Modal.use();

  const signOutConfirm = Modal.useConfirm<void>((yes) => yes && void signOut());
  const deleteConfirm = Modal.useConfirm<void>((yes) => yes && void deleteAccount());

  const muted = !!profile?.user?.muted;
  const hasCompany = (profile?.companies?.length ?? 0) > 0;
  const prodApi = !!localStorage.getItem('prodApi');

  const arrow = <Icons variant="arrow-drop-right" />;
  const rows: Array<SettingsRow | false> = [
    {
      id: 'app',
      title: 'Приложение',
      subtitle: `v${appService.getProjectInfo().version}`,
      control: inHost && updateAvailable && (
        <Button width={90} height={30} onClick={() => void updateAction()}>
          Обновить
        </Button>
      ),
    },
    appService.isDev && {
      id: 'prod-api',
      title: 'Prod Api',
      control: (
        <Switch
          checked={prodApi}
          aria-label="Prod Api"
          onChange={(on) => {
            if (on) localStorage.setItem('prodApi', 'true');
            else localStorage.removeItem('prodApi');
            window.location.reload();
          }}
        />
      ),
    },
    inHost && {
      id: 'autostart',
      title: 'Автостарт',
      subtitle: 'Открывать приложение при включении компьютера',
      control: <Switch checked={autostart.value} aria-label="Автостарт" onChange={(on) => autostart.set(on)} />,
    },
    {
      id: 'notifications',
      title: 'Уведомления',
      subtitle: 'Push-уведомления',
      control: <Switch checked={notifications.value} aria-label="Push-уведомления" onChange={(on) => notifications.set(on)} />,
    },
    {
      id: 'global-mute',
      title: 'Уведомления',
      subtitle: 'На всех устройствах',
      control: <Switch checked={muted} aria-label="На всех устройствах" onChange={() => globalMute.mutate(!muted)} />,
    },
    {
      id: 'theme',
      title: 'Тёмная тема',
      control: (
        <Switch checked={theme.value === Themes.dark} aria-label="Тёмная тема" onChange={(on) => theme.set(on ? Themes.dark : Themes.light)} />
      ),
    },
    hasCompany && {
      id: 'chat-gpt',
      title: 'Показывать ChatGPT',
      control: <Switch checked={visibleChatGpt.value} aria-label="Показывать ChatGPT" onChange={(on) => visibleChatGpt.set(on)} />,
    },
    inHost && { id: 'cache', title: 'Кэш', subtitle: 'Память устройства', control: arrow, onClick: () => cacheModal.open() },
    {
      id: 'devices',
      title: 'Устройства',
      subtitle: 'Активность на других устройствах: контроль для безопасности',
      control: arrow,
      onClick: () => sessionModal.open(),
    },
    {
      id: 'logout',
      title: 'Выйти из аккаунта',
      control: <Icons variant="logout" />,
      separated: true,
      onClick: () => signOutConfirm.open(undefined, { title: 'Выйти из аккаунта', okText: 'Выйти', closeText: 'Отмена' }),
    },
    {
      id: 'delete',
      title: 'Удалить аккаунт',
      control: <Icons variant="delete" />,
      red: true,
      onClick: () => deleteConfirm.open(undefined, { title: 'Удалить аккаунт', okText: 'Удалить', closeText: 'Отмена' }),
    },
  ];

  return (
    <AppSettingsView rows={rows.filter((r): r is SettingsRow => !!r)}>
      <SessionModal modal={sessionModal} />
      {inHost && <CacheModal modal={cacheModal} />}
      <Modal.Confirm {...signOutConfirm} />
      <Modal.Confirm {...deleteConfirm} />
    </AppSettingsView>
  );
}
