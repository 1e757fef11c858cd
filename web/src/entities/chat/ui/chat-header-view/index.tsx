import { CompanyTagView } from '@/entities/company';
import Avatar from '@/shared/ui/avatar';
import Button from '@/shared/ui/button';
import Icons from '@/shared/ui/icons';
import Title from '@/shared/ui/title';
import styles from './chat-header-view.module.css';

export type ChatHeaderViewProps = {
  /** nothing loaded: the header stays empty */
  empty?: boolean;
  name: string;
  avatar: string | null;
  subtitle: string;
  online: boolean;
  companyTag: boolean;
  typing?: boolean;
  backButton: boolean;
  onBack: () => void;
  onCard: () => void;
  searchActive: boolean;
  onSearch: () => void;
  /** hidden when the other person's account is gone */
  videoCall: 'none' | 'idle' | 'running';
  onVideoCall: () => void;
};

/** The 70 px bar over an open chat. */
export function ChatHeaderView(p: ChatHeaderViewProps) {
  return (
    <header className={styles.header} data-testid="chat-header">
      {p.backButton && (
        <Button.Circle aria-label="Назад" onClick={p.onBack}>
          <Icons variant="arrow-left" />
        </Button.Circle>
      )}
      {!p.empty && (
        <>
          <div className={styles.card} onClick={p.onCard} role="button" aria-label="Профиль чата">
            <Avatar img={p.avatar} name={p.name} size={40} networkStatus={p.online ? 'online' : null} />
            <div className={styles.texts}>
              <div className={styles.titleRow}>
                <Title variant="H3S" width="auto">
                  {p.name}
                </Title>
                {p.companyTag && <CompanyTagView name="ZQJ" />}
              </div>
              <Title variant="H4M" primary={false} active={p.typing} animateTrigger={p.subtitle}>
                <span data-testid="chat-header-subtitle">{p.subtitle}</span>
              </Title>
            </div>
          </div>
          <div className={styles.buttons}>
            <Button.Circle aria-label="Поиск по чату" active={p.searchActive} onClick={p.onSearch}>
              <Icons variant="search" />
            </Button.Circle>
            {p.videoCall !== 'none' && (
              <Button.Circle aria-label="Видеозвонок" onClick={p.onVideoCall}>
                <Icons variant={p.videoCall === 'running' ? 'videocam-pulse' : 'videocam-outlined'} />
              </Button.Circle>
            )}
          </div>
        </>
      )}
    </header>
  );
}
