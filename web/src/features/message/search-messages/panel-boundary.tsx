import { Component, type ReactNode } from 'react';
import Button from '@/shared/ui/button';
import Icons from '@/shared/ui/icons';
import Title from '@/shared/ui/title';
import styles from './panel-boundary.module.css';

type Props = { children?: ReactNode; close: () => void };
type State = { failed: boolean };

/**
 * The search panel fails on its own: the chat beside it, its list and its composer (with a draft)
 * stay as they were, and the panel says so and can be closed or tried again.
 */
export class PanelBoundary extends Component<Props, State> {
  state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error('the search panel failed', error);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <aside className={styles.panel} aria-label="Поиск сообщений" data-testid="search-messages" role="alert">
        <div className={styles.row}>
          <Button.Circle radius={28} variant="secondary" aria-label="Закрыть поиск" onClick={this.props.close}>
            <Icons variant="close" />
          </Button.Circle>
          <Title variant="H2">Поиск сообщений</Title>
        </div>
        <Title variant="H4R" primary={false} textWrap>
          Не удалось показать результаты поиска.
        </Title>
        <Button variant="secondary" onClick={() => this.setState({ failed: false })}>
          Повторить
        </Button>
      </aside>
    );
  }
}
