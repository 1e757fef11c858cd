import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { viewerStore } from '@/entities/viewer';
import { callApi, callStore } from '@/entities/call';
import { CreateMeetModal } from './create-meet-modal';

const group = {
  id: 5,
  name: 'Поход',
  is_group: true,
  company_id: null,
  members: [
    { id: 1, first_name: 'Анна', last_name: 'Смирнова' },
    { id: 2, first_name: 'Иван', last_name: 'Петров' },
    { id: 3, first_name: 'Мария', last_name: 'Кузнецова' },
  ],
};

function renderPicker() {
  const qc = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity } } });
  qc.setQueryData(['get-chat', 5], { status: 200, data: { data: group } });
  render(
    <QueryClientProvider client={qc}>
      <MemoryRouter>
        <CreateMeetModal />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  act(() => callStore.getState().createCall.set({ roomId: 'r'.repeat(30), chatId: 5, avatar: '', name: 'Поход', initiatorId: 1, users_ids: [], isGroup: true }));
}

const next = () => screen.getByRole('button', { name: 'Далее' });
let tab: { location: { href: string; replace: ReturnType<typeof vi.fn> }; focus: ReturnType<typeof vi.fn> };

beforeEach(() => {
  if (!document.getElementById('modal-root')) document.body.insertAdjacentHTML('beforeend', '<div id="modal-root"></div>');
  viewerStore.setStateOutsideComponent({ viewer: { id: 1, first_name: 'Анна' } as never });
  // a new tab, named after its room, that the page then sends to the call's address
  tab = { location: { href: 'about:blank', replace: vi.fn() }, focus: vi.fn() };
  vi.spyOn(window, 'open').mockImplementation(() => tab as unknown as Window);
});
afterEach(() => {
  vi.restoreAllMocks();
  act(() => callStore.getState().createCall.clear());
});

describe('the group-call picker', () => {
  it('lists the chat without the viewer, rings the picked members newest first, and starts one call', async () => {
    const create = vi.spyOn(callApi, 'createCall').mockResolvedValue(77);
    renderPicker();
    expect(screen.queryByText('Анна Смирнова')).toBeNull();
    expect(next()).toBeDisabled();
    fireEvent.click(await screen.findByText('Иван Петров'));
    fireEvent.click(screen.getByText('Мария Кузнецова'));
    fireEvent.click(next());
    fireEvent.click(next());
    await waitFor(() => expect(window.open).toHaveBeenCalledTimes(1));
    expect(create).toHaveBeenCalledTimes(1);
    const asked = create.mock.calls[0][0];
    expect(asked.usersIds).toEqual([3, 2]);
    expect(asked.roomId).toMatch(/^[A-Za-z0-9]{30}$/);
    expect(asked.roomId).not.toBe('r'.repeat(30));
    // straight into the room, as the caller of a group call
    expect(vi.mocked(window.open).mock.calls[0]).toEqual(['', asked.roomId]);
    expect(String(tab.location.replace.mock.calls[0][0])).toContain('/call/room/');
    // the picker closed, which clears the request
    expect(callStore.getState().createCall.value ?? null).toBeNull();
  });

  it('after a failed request "Далее" can be pressed again', async () => {
    const create = vi.spyOn(callApi, 'createCall').mockRejectedValueOnce(new Error('500')).mockResolvedValueOnce(78);
    renderPicker();
    fireEvent.click(await screen.findByText('Иван Петров'));
    fireEvent.click(next());
    await waitFor(() => expect(create).toHaveBeenCalledTimes(1));
    await waitFor(() => expect(next()).toBeEnabled());
    expect(window.open).not.toHaveBeenCalled();
    fireEvent.click(next());
    await waitFor(() => expect(window.open).toHaveBeenCalledTimes(1));
  });
});
