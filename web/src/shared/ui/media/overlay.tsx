import LoadingIndicator from '../loading-indicator';
import styles from './media.module.css';

export type MediaOverlayProps = {
  /** the bytes are still on the way */
  waiting: boolean;
  saving: boolean;
  /** the save's progress in percent */
  progress: number;
};

/** What a picture or a video shows over itself: a spinner while its bytes come, the save's progress while it is saved. */
export function MediaOverlay({ waiting, saving, progress }: MediaOverlayProps) {
  return (
    <>
      {waiting && (
        <div className={styles.center}>
          <LoadingIndicator size={30} />
        </div>
      )}
      {saving && (
        <div className={styles.center} data-testid="save-progress" data-progress={progress}>
          <LoadingIndicator.Downloaded size={50} primary={false} />
        </div>
      )}
    </>
  );
}
