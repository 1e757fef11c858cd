import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { appStore, type PhotoAndVideoSwiperType } from '@/entities/app';
import { messageStore } from '@/entities/message';
import { PhotoVideoSwiperModal } from '.';

const saveFile = vi.hoisted(() => vi.fn(async () => true));
vi.mock('@/shared/ui/media/save', async (original) => ({ ...(await original<object>()), saveFile }));

const pic = (id: number) => ({ id, name: `p${id}.png`, url: `data:image/png;base64,${id}` });
const message = { id: 77, chat_id: 5, type: 'images', text: '', files: [] };
const open = (request: PhotoAndVideoSwiperType) => act(() => appStore.getState().photoAndVideoFromSwiper.set(request));
const viewer = () => screen.getByTestId('media-viewer');
const shown = () => Number(viewer().getAttribute('data-index'));
const band = (name: 'Предыдущее' | 'Следующее') => viewer().querySelector<HTMLButtonElement>(`button[aria-label="${name}"]`)!;

beforeEach(() => {
  if (!document.getElementById('modal-root')) document.body.insertAdjacentHTML('beforeend', '<div id="modal-root"></div>');
  const qc = new QueryClient();
  // the chat the viewed message comes from, as the open chat has it cached
  qc.setQueryData(['get-chat', 5], { status: 200, data: { data: { id: 5, name: 'Музыка и видео', is_group: true } } });
  render(
    <QueryClientProvider client={qc}>
      <PhotoVideoSwiperModal />
    </QueryClientProvider>,
  );
});
afterEach(() => {
  act(() => {
    appStore.getState().photoAndVideoFromSwiper.clear();
    messageStore.getState().forwardMessages.clear();
    messageStore.getState().messagesForDelete.clear();
    messageStore.getState().openForwardMessageModal.clear();
    messageStore.getState().filesToSend.set({});
  });
  saveFile.mockClear();
  localStorage.clear();
});

describe('media viewer', () => {
  it('opens the third of five pictures with both steps, and stops at the last', async () => {
    open({ type: 'img', startIndex: 2, items: [1, 2, 3, 4, 5].map(pic), message });
    expect(shown()).toBe(2);
    expect(band('Предыдущее').hidden).toBe(false);
    expect(band('Следующее').hidden).toBe(false);
    const thumbs = within(screen.getByTestId('viewer-thumbnails')).getAllByRole('button');
    expect(thumbs).toHaveLength(5);
    expect(thumbs[2].getAttribute('aria-current')).toBe('true');
    await userEvent.click(band('Следующее'));
    await userEvent.click(band('Следующее'));
    expect(shown()).toBe(4);
    expect(band('Следующее').hidden).toBe(true);
    await userEvent.keyboard('{ArrowRight}');
    expect(shown()).toBe(4);
    await userEvent.keyboard('{ArrowLeft}');
    expect(shown()).toBe(3);
    await userEvent.click(thumbs[0]);
    expect(shown()).toBe(0);
    expect(band('Предыдущее').hidden).toBe(true);
    await userEvent.keyboard('{ArrowLeft}');
    expect(shown()).toBe(0);
  });

  it('with one item shows no steps or strip, and saves and forwards it at once', async () => {
    open({ type: 'video', startIndex: 0, items: [pic(9)], message });
    expect(band('Предыдущее').hidden).toBe(true);
    expect(band('Следующее').hidden).toBe(true);
    expect(screen.queryByTestId('viewer-thumbnails')).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Сохранить' }));
    expect(saveFile).toHaveBeenCalledWith({ url: pic(9).url, name: 'p9.png' });
    await userEvent.click(screen.getByRole('button', { name: 'Переслать' }));
    expect(messageStore.getState().forwardMessages.value).toMatchObject({ fromChatName: 'Музыка и видео', toChatId: 5, redirect: true, filesIds: [9] });
    expect(messageStore.getState().forwardMessages.value?.messages.map((m) => m.id)).toEqual([77]);
    expect(messageStore.getState().openForwardMessageModal.value).toBe(true);
    expect(appStore.getState().photoAndVideoFromSwiper.value).toBeNull();
  });

  it.each([
    ['Все фото', [] as number[]],
    ['Только это', [2]],
  ])('forward → «%s» forwards the files %o of the message', async (entry, filesIds) => {
    open({ type: 'img', startIndex: 1, items: [1, 2, 3].map(pic), message });
    await userEvent.click(screen.getByRole('button', { name: 'Переслать' }));
    await userEvent.click(screen.getByRole('menuitem', { name: entry }));
    expect(messageStore.getState().forwardMessages.value?.filesIds).toEqual(filesIds);
  });

  it('saving all of several items skips one without a name', async () => {
    open({ type: 'img', startIndex: 0, items: [pic(1), { id: 2, url: 'data:image/png;base64,2' }], message });
    await userEvent.click(screen.getByRole('button', { name: 'Сохранить' }));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Все фото' }));
    expect(saveFile).toHaveBeenCalledTimes(1);
    expect(saveFile).toHaveBeenCalledWith({ url: pic(1).url, name: 'p1.png' });
  });

  it('delete asks to delete the message, and without a message forward and delete do nothing', async () => {
    open({ type: 'img', startIndex: 0, items: [pic(1)], message });
    await userEvent.click(screen.getByRole('button', { name: 'Удалить' }));
    expect(messageStore.getState().messagesForDelete.value?.map((m) => m.id)).toEqual([77]);
    act(() => messageStore.getState().messagesForDelete.clear());
    open({ type: 'img', startIndex: 0, items: [pic(1)] });
    await userEvent.click(screen.getByRole('button', { name: 'Удалить' }));
    await userEvent.click(screen.getByRole('button', { name: 'Переслать' }));
    expect(messageStore.getState().messagesForDelete.value).toBeNull();
    expect(messageStore.getState().forwardMessages.value).toBeNull();
    expect(appStore.getState().photoAndVideoFromSwiper.value).not.toBeNull();
  });

  it('in edit mode deleting the first picture steps to the second, and deleting the last one closes', async () => {
    const files = [1, 2].map((id) => ({ id, file: new File(['x'], `p${id}.png`), fileUrl: pic(id).url, name: `p${id}.png`, size: 1 }));
    act(() => messageStore.getState().filesToSend.set({ image: files }));
    open({ type: 'img', update: true, startIndex: 0, items: [1, 2].map(pic) });
    await userEvent.click(screen.getByRole('button', { name: 'Удалить' }));
    expect(messageStore.getState().filesToSend.value.image?.map((f) => f.id)).toEqual([2]);
    expect(appStore.getState().photoAndVideoFromSwiper.value?.items.map((i) => i.id)).toEqual([2]);
    expect(viewer().querySelector('img')?.getAttribute('alt')).toBe('p2.png');
    await userEvent.click(screen.getByRole('button', { name: 'Удалить' }));
    expect(messageStore.getState().filesToSend.value.image).toEqual([]);
    expect(appStore.getState().photoAndVideoFromSwiper.value).toBeNull();
    await waitFor(() => expect(screen.queryByTestId('media-viewer')).toBeNull());
  });

  it('Escape closes the viewer alone and drops its request from storage', async () => {
    const beneath = vi.fn();
    window.addEventListener('keydown', beneath);
    open({ type: 'img', startIndex: 0, items: [pic(1)] });
    expect(JSON.parse(localStorage.getItem('app_storage')!)).toHaveProperty('photoAndVideoFromSwiper');
    await userEvent.keyboard('{Escape}');
    expect(appStore.getState().photoAndVideoFromSwiper.value).toBeNull();
    expect(JSON.parse(localStorage.getItem('app_storage')!)).not.toHaveProperty('photoAndVideoFromSwiper');
    expect(beneath).not.toHaveBeenCalled();
    // with the viewer closed Escape goes on to whatever else listens
    await userEvent.keyboard('{Escape}');
    expect(beneath).toHaveBeenCalledOnce();
    // while the deletion question stands over it, Escape leaves the viewer open
    await waitFor(() => expect(screen.queryByTestId('media-viewer')).toBeNull());
    open({ type: 'img', startIndex: 0, items: [pic(1)], message });
    await userEvent.click(screen.getByRole('button', { name: 'Удалить' }));
    await userEvent.keyboard('{Escape}');
    expect(appStore.getState().photoAndVideoFromSwiper.value).not.toBeNull();
    expect(beneath).toHaveBeenCalledOnce();
    window.removeEventListener('keydown', beneath);
  });
});
