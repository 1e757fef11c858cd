import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { useEffect, useState, type ReactNode } from 'react';
import { axiosClient } from '@/shared/lib/axios-client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import Modal from '.';
import type { UseReturnedType } from './use-modal';
import type { UseConfirmReturnedType } from './use-confirm';

let root: HTMLElement;
beforeEach(() => {
  root = document.createElement('div');
  root.id = 'modal-root';
  document.body.appendChild(root);
});
afterEach(() => root.remove());

const escape = () => act(() => void fireEvent.keyDown(window, { key: 'Escape' }));

function Counter() {
  const [n, setN] = useState(0);
  return <button onClick={() => setN(n + 1)}>Нажато {n}</button>;
}

describe('Modal', () => {
  let handle!: UseReturnedType<{ id: number }>;
  function Screen({ onClose }: { onClose?: () => void }) {
    handle = Modal.use<{ id: number }>();
    return (
      <Modal {...handle} onClose={onClose}>
        <Counter />
      </Modal>
    );
  }

  it('mounts its children only while open, so they start afresh', () => {
    render(<Screen />);
    expect(screen.queryByRole('dialog')).toBeNull();
    act(() => handle.open());
    fireEvent.click(screen.getByText('Нажато 0'));
    expect(screen.getByText('Нажато 1')).toBeInTheDocument();
    act(() => handle.close());
    act(() => handle.open());
    expect(screen.getByText('Нажато 0')).toBeInTheDocument();
    expect(root.querySelector('[role="dialog"]')).not.toBeNull();
  });

  it('closes on Escape and by its close button, reporting each closing once', async () => {
    const onClose = vi.fn();
    render(<Screen onClose={onClose} />);
    act(() => handle.open());
    escape();
    expect(handle.isOpen).toBe(false);
    expect(onClose).toHaveBeenCalledTimes(1);
    act(() => handle.open());
    // the box closed a moment ago may still be fading out; the new one is last
    fireEvent.click(screen.getAllByRole('button', { name: 'Закрыть' }).at(-1)!);
    expect(handle.isOpen).toBe(false);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('keeps the previous payload when opened without data, also from a click handler', () => {
    render(<Screen />);
    act(() => handle.open({ id: 7 }));
    act(() => handle.close());
    expect(handle.payload).toEqual({ id: 7 });
    act(() => handle.open());
    expect(handle.payload).toEqual({ id: 7 });
    act(() => handle.open({ nativeEvent: {} } as never));
    expect(handle.payload).toEqual({ id: 7 });
    act(() => handle.open({ id: 8 }));
    expect(handle.payload).toEqual({ id: 8 });
  });

  it('Escape closes only the newest of the open dialogs, then the one under it', () => {
    let under!: UseReturnedType;
    let over!: UseReturnedType;
    function Two() {
      under = Modal.use();
      over = Modal.use();
      return (
        <>
          <Modal {...over}>
            <p>Сверху</p>
          </Modal>
          <Modal {...under}>
            <p>Снизу</p>
          </Modal>
        </>
      );
    }
    render(<Two />);
    act(() => under.open());
    act(() => over.open());
    escape();
    expect([under.isOpen, over.isOpen]).toEqual([true, false]);
    escape();
    expect(under.isOpen).toBe(false);
  });

  it('draws nothing when the page has no modal root', () => {
    root.remove();
    render(<Screen />);
    act(() => handle.open());
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('Modal.Confirm', () => {
  let confirm!: UseConfirmReturnedType<{ id: number; img?: string }>;
  let modal!: UseReturnedType;
  const cb = vi.fn();
  function Screen({ title }: { title?: string }) {
    modal = Modal.use();
    confirm = Modal.useConfirm<{ id: number; img?: string }>(cb);
    return (
      <>
        <Modal {...modal}>
          <p>Профиль</p>
        </Modal>
        <Modal.Confirm {...confirm} {...(title ? { title } : {})} />
      </>
    );
  }
  beforeEach(() => cb.mockReset());

  it.each([
    ['Удалить', true],
    ['Отмена', false],
  ])('answers "%s" with %s and the payload, then closes and forgets the payload', (button, answer) => {
    render(<Screen />);
    act(() => confirm.open({ id: 3 }, { title: 'Удалить чат?', okText: 'Удалить' }));
    expect(screen.getByText('Удалить чат?')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: button }));
    expect(cb).toHaveBeenCalledWith(answer, { id: 3 });
    expect(confirm.isOpen).toBe(false);
    expect(confirm.callbackData.value).toBeUndefined();
  });

  it('uses the default button texts and lets props override the opened texts', () => {
    const { rerender } = render(<Screen />);
    act(() => confirm.open({ id: 1 }));
    expect(screen.getByRole('button', { name: 'Готово' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Отмена' })).toBeInTheDocument();
    act(() => confirm.open({ id: 1 }, { title: 'из open' }));
    rerender(<Screen title="из props" />);
    expect(screen.getByText('из props')).toBeInTheDocument();
    expect(screen.queryByText('из open')).toBeNull();
  });

  it('takes Escape while on top and does nothing with it: the dialog underneath stays too', () => {
    render(<Screen />);
    act(() => modal.open());
    act(() => confirm.open({ id: 2 }, { title: 'Выйти?' }));
    escape();
    expect(modal.isOpen).toBe(true);
    expect(confirm.isOpen).toBe(true);
    const dialog = screen.getByText('Выйти?').closest('[role="dialog"]') as HTMLElement;
    expect(dialog.querySelector('button[aria-label="Закрыть"]')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Отмена' }));
    // with the confirmation answered, the key belongs to the dialog again
    escape();
    expect(modal.isOpen).toBe(false);
  });

  const withQueries = (ui: ReactNode) => (
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: 0 } } })}>{ui}</QueryClientProvider>
  );

  it('shows a local payload picture as it is', () => {
    render(withQueries(<Screen />));
    act(() => confirm.open({ id: 4, img: 'blob:avatar' }, { title: 'Установить фото?' }));
    expect(root.querySelector('img')?.getAttribute('src')).toBe('blob:avatar');
  });

  it('fetches a server picture of the payload with the session, as every picture item does', async () => {
    const get = vi.spyOn(axiosClient, 'get').mockResolvedValue({ status: 200, data: new ArrayBuffer(8) } as never);
    const made = vi.fn(() => 'blob:fetched');
    URL.createObjectURL = made;
    try {
      render(withQueries(<Screen />));
      act(() => confirm.open({ id: 5, img: '/api/v2/files/5/avatar.png' }, { title: 'Установить фото?' }));
      await waitFor(() => expect(root.querySelector('img')?.getAttribute('src')).toBe('blob:fetched'));
      expect(get.mock.calls[0][0]).toBe('/api/v2/files/5/avatar.png');
    } finally {
      get.mockRestore();
    }
  });

  it('calls the newest callback of the screen', () => {
    const seen: string[] = [];
    let c!: UseConfirmReturnedType;
    function Live() {
      const [label, setLabel] = useState('old');
      c = Modal.useConfirm(() => seen.push(label));
      useEffect(() => setLabel('new'), []);
      return <Modal.Confirm {...c} />;
    }
    render(<Live />);
    act(() => c.open());
    fireEvent.click(screen.getByRole('button', { name: 'Готово' }));
    expect(seen).toEqual(['new']);
  });
});
