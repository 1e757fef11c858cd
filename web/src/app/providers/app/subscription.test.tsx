import { render } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { chatActions, chatStore } from '@/entities/chat';
import { Provider } from '.';
import { wireCore } from '@/app/wiring';

wireCore();

function renderAt(path: string) {
  return render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter initialEntries={[path]}>
        <Provider>
          <div />
        </Provider>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

describe('the app provider and chat listening', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['no chat open', '/contacts/personal', [[5]]],
    ['a chat open', '/chats/all/chat/5', []],
  ])('with %s it empties the subscription, unsubscribing only when no chat is open', (_, path, calls) => {
    const unsubscribe = vi.spyOn(chatActions, 'unsubscribe').mockImplementation(() => {});
    chatStore.getState().chatSubscription.set(5);
    renderAt(path);
    expect(unsubscribe.mock.calls).toEqual(calls);
    expect(chatStore.getState().chatSubscription.value).toBeNull();
  });
});
