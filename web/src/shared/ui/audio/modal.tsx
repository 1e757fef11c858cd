import { useState } from 'react';
import Title from '../title';
import Icons from '../icons';
import Modal from '../modal';
import type { UseReturnedType } from '../modal/use-modal';
import ContextMenu from '../context-menu';
import { saveFile } from '../media/save';
import { audioStore } from './store';
import { shuffled } from './lib';
import { playNeighbour, useSoundEngine } from './engine';
import Seek from './seek';
import Audio from './audio';
import styles from './audio.module.css';

const LIST_DESCRIPTION = 'неизвестно';

/** The player dialog: the track, its controls and the chat's playlist. */
function AudioPlayerModal({ modal }: { modal: UseReturnedType<any> }) {
  const engine = useSoundEngine();
  const track = audioStore.use.currentlyPlaying().value;
  const list = audioStore.use.list().value;
  const repeatList = audioStore.use.repeatList();
  const [menu, setMenu] = useState(false);
  const [listVisible, setListVisible] = useState(true);
  const step = (s: 1 | -1) => {
    // the dialog ends the old track before the new one is fetched
    if (audioStore.getState().list.value.length) engine.stop();
    playNeighbour(s);
  };
  return (
    <Modal isOpen={modal.isOpen && !!track} close={modal.close} closeIcon={false} centered={false}>
      {track && (
        <div className={styles.dialog} data-testid="player-dialog">
          <div className={styles.dialogHeader}>
            <button className={styles.iconButton} title="Ещё" aria-label="Ещё" style={{ transform: 'rotate(90deg)' }} onClick={() => setMenu((v) => !v)}>
              <Icons variant="more" />
            </button>
            <button className={styles.iconButton} title="Закрыть" aria-label="Закрыть" onClick={modal.close}>
              <Icons variant="close" />
            </button>
            <ContextMenu
              visible={menu}
              trigger="click"
              clickAway={() => setMenu(false)}
              items={[
                {
                  id: 'save',
                  title: 'Сохранить аудио',
                  icon: <Icons variant="upload" />,
                  callback: () => {
                    setMenu(false);
                    void saveFile({ url: track.apiUrl, name: track.name, src: track.src });
                  },
                },
              ]}
            />
          </div>
          <Icons.Picture variant="music" />
          <div className={styles.dialogTrack}>
            <div>
              <Title variant="H3M" active>
                {track.authorName}
              </Title>
              <Title variant="H4R">{track.description}</Title>
            </div>
            <button className={styles.iconButton} title="Повтор" aria-label="Повтор" aria-pressed={engine.isLooping} onClick={() => engine.toggleLoop()}>
              <Icons.Player variant="repeat" size={20} active={engine.isLooping} />
            </button>
          </div>
          <Seek borderRadius={12} />
          <div className={styles.dialogTimes}>
            <Title variant="H4S" active width="auto">
              {track.currentTime ?? '00:00'}
            </Title>
            <Title variant="H4S" active width="auto">
              {track.duration ?? '00:00'}
            </Title>
          </div>
          <div className={styles.dialogControls}>
            {list.length > 2 && (
              <button className={styles.iconButton} title="Предыдущий" aria-label="Предыдущий" data-testid="dialog-prev" onClick={() => step(-1)}>
                <Icons.Player variant="prev" size={28} />
              </button>
            )}
            <button className={styles.iconButton} title={engine.isPlaying ? 'Пауза' : 'Слушать'} aria-label={engine.isPlaying ? 'Пауза' : 'Слушать'} onClick={() => engine.togglePlayPause()}>
              <Icons.Player variant={engine.isPlaying ? 'pause-outline' : 'play-outline'} size={45} />
            </button>
            {list.length > 2 && (
              <button className={styles.iconButton} title="Следующий" aria-label="Следующий" data-testid="dialog-next" onClick={() => step(1)}>
                <Icons.Player variant="next" size={28} />
              </button>
            )}
          </div>
          {list.length > 1 && (
            <>
              <div className={styles.dialogTools}>
                <button className={styles.iconButton} title="Список" aria-label="Список" aria-pressed={listVisible} onClick={() => setListVisible((v) => !v)}>
                  <Icons.Player variant="list-visible" size={20} active={listVisible} />
                </button>
                <button className={styles.iconButton} title="Повторять список" aria-label="Повторять список" aria-pressed={repeatList.value} onClick={() => repeatList.set(!repeatList.value)}>
                  <Icons.Player variant="list-repeat" size={20} active={repeatList.value} />
                </button>
                <button className={styles.iconButton} title="Перемешать" aria-label="Перемешать" onClick={() => audioStore.getState().list.set(shuffled(list))}>
                  <Icons.Player variant="random" size={20} />
                </button>
              </div>
              {listVisible && (
                <div className={styles.dialogList} data-testid="dialog-list">
                  {list.map((a) => (
                    <Audio key={a.id} id={a.id} chatId={a.chat_id} url={a.url} name={a.name} authorName={a.name} description={LIST_DESCRIPTION} visibleDropdown={false} />
                  ))}
                </div>
              )}
            </>
          )}
        </div>
      )}
    </Modal>
  );
}

export default AudioPlayerModal;
