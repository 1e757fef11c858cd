import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, Route, Routes } from 'react-router';
import { messageStore, type FilesToSend, type PickedFile } from '@/entities/message';
import { axiosClient } from '@/shared/lib/axios-client';
import Modal from '@/shared/ui/modal';
import type { UseReturnedType } from '@/shared/ui/modal/types';
import { FilesToSendModal, offerFilesToSend } from './files-to-send';

// Two dialogs as the chat has them (the composer's and the message list's) over one store, and a
// stubbed backend that records every upload and answers when the test says.
let posts: { names: string[]; signal?: AbortSignal; answer: () => void; fail: () => void }[];
const handles: Record<'composer' | 'list', UseReturnedType<unknown>> = {} as never;

function Dialog({ who }: { who: 'composer' | 'list' }) {
  const modal = Modal.use();
  handles[who] = modal;
  return <FilesToSendModal modal={modal} onClose={() => messageStore.getState().filesToSend.set({})} />;
}

let n = 0;
const doc = (name: string): PickedFile => ({ id: ++n, name, size: 3, fileUrl: `blob:${name}`, file: new File(['abc'], name, { type: 'text/plain' }) });
const docs = (count: number, prefix = 'файл') => Array.from({ length: count }, (_, i) => doc(`${prefix}-${i + 1}.txt`));
const listed = () => screen.queryAllByRole('dialog').map((d) => within(d).queryAllByText(/\.txt$/).map((e) => e.textContent));

beforeEach(() => {
  const root = document.createElement('div');
  root.id = 'modal-root';
  document.body.appendChild(root);
  posts = [];
  vi.spyOn(axiosClient, 'post').mockImplementation(((_path: string, body: FormData, options?: { signal?: AbortSignal }) =>
    new Promise((resolve, reject) => {
      const names = [...body.entries()].filter(([k]) => k.startsWith('files[')).map(([, v]) => (v as File).name);
      const post = {
        names,
        signal: options?.signal,
        answer: () => resolve({ status: 201, data: { data: null } }),
        fail: () => reject(new Error('down')),
      };
      options?.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
      posts.push(post);
    })) as never);
  render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter initialEntries={['/chats/all/chat/1']}>
        <Routes>
          <Route
            path="/chats/all/chat/:chat_id"
            element={
              <>
                <Dialog who="list" />
                <Dialog who="composer" />
              </>
            }
          />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
});
afterEach(() => {
  for (const h of Object.values(handles)) act(() => h.close());
  document.getElementById('modal-root')?.remove();
  vi.restoreAllMocks();
  act(() => messageStore.getState().filesToSend.set({}));
});

const offer = (who: 'composer' | 'list', files: FilesToSend) => act(() => offerFilesToSend(files, handles[who].open));
const press = (name: string) => fireEvent.click(screen.getByRole('button', { name }));

describe('the files-to-send dialog', () => {
  it('is one at a time: files pasted while the dropped ones are shown join them', async () => {
    offer('list', { document: [doc('брошен.txt')] });
    await screen.findByText('брошен.txt');
    offer('composer', { document: [doc('вставлен.txt')] });
    await screen.findByText('вставлен.txt');
    expect(listed()).toEqual([['вставлен.txt', 'брошен.txt']]);
    expect(handles.composer.isOpen).toBe(false);
    // closed, the next files open a dialog of their own again
    press('Отмена');
    await waitFor(() => expect(screen.queryAllByRole('dialog')).toHaveLength(0));
    offer('composer', { document: [doc('новый.txt')] });
    await screen.findByText('новый.txt');
    expect(listed()).toEqual([['новый.txt']]);
  });

  it('shows a picked name without its direction controls, and sends it as picked', async () => {
    // "\u202e" would show "отчёт_gpj.exe" as "отчёт_exe.jpg"
    const picked = doc('отчёт_\u202egpj.txt');
    offer('composer', { document: [picked] });
    await screen.findByText('отчёт_gpj.txt');
    expect(screen.queryByText(/\u202e/)).toBeNull();
    press('Отправить');
    await waitFor(() => expect(posts).toHaveLength(1));
    expect(posts[0].names).toEqual(['отчёт_\u202egpj.txt']);
    act(() => posts[0].answer());
  });

  it('sends any number of files in requests of at most the backend\'s limit, in order', async () => {
    offer('composer', { document: docs(45) });
    await screen.findByText('Отправить 45 файлов');
    press('Отправить');
    for (const size of [20, 20, 5]) {
      await waitFor(() => expect(posts.at(-1)?.names).toHaveLength(size));
      act(() => posts.at(-1)!.answer());
    }
    await waitFor(() => expect(screen.queryAllByRole('dialog')).toHaveLength(0));
    expect(posts.flatMap((p) => p.names)).toEqual(docs(45).map((d) => d.name));
  });

  it('"Отмена" during an upload aborts it and ends that send: files picked afterwards are a send of their own', async () => {
    offer('composer', { image: [{ ...doc('фото.txt'), file: new File(['x'], 'фото.png', { type: 'image/png' }) }], document: [doc('план.txt')] });
    await screen.findByText('Отправить 2 файла');
    press('Отправить');
    await waitFor(() => expect(posts).toHaveLength(1));
    press('Отмена');
    expect(posts[0].signal?.aborted).toBe(true);
    await waitFor(() => expect(screen.queryAllByRole('dialog')).toHaveLength(0));

    offer('composer', { document: [doc('потом.txt')] });
    await screen.findByText('потом.txt');
    // the server's answer to the cancelled upload comes anyway
    await act(async () => posts[0].answer());
    await new Promise((r) => setTimeout(r, 50));
    // the cancelled send went no further: nothing else was uploaded, and the new dialog waits
    expect(posts).toHaveLength(1);
    expect(screen.getByText('Отправить 1 файл')).toBeTruthy();
    press('Отправить');
    await waitFor(() => expect(posts).toHaveLength(2));
    expect(posts[1].names).toEqual(['потом.txt']);
    act(() => posts[1].answer());
    await waitFor(() => expect(screen.queryAllByRole('dialog')).toHaveLength(0));
  });
});
