import { Component, type ReactNode } from 'react';
import { Button, Title } from '@/shared/ui';
import styles from './section-boundary.module.css';

type Props = { children?: ReactNode; /** Starts loading the section's code again. */ onRetry?: () => Promise<unknown> };
type State = { failed: boolean };

/**
 * A section whose code or screen fails shows what happened and a way to try again, never a blank
 * window; the other sections keep working.
 */
export class SectionBoundary extends Component<Props, State> {
  state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error('a section failed to show', error);
  }

  private retry() {
    const again = this.props.onRetry?.() ?? Promise.resolve();
    // shown again once the code is there, or failing again with the new attempt's error
    void again.catch(() => undefined).then(() => this.setState({ failed: false }));
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className={styles.failure} role="alert">
        <Title variant="H2" textAlign="center">
          Не удалось открыть раздел
        </Title>
        <Title variant="H4R" primary={false} textAlign="center" textWrap>
          Проверьте соединение и попробуйте снова.
        </Title>
        <Button variant="primary" onClick={() => this.retry()}>
          Повторить
        </Button>
      </div>
    );
  }
}
