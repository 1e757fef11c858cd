import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import Notification from '.';
import { NotificationStore, resetNotifications } from './store';

const list = () => NotificationStore.getState().notifications.map((n) => n.title);
const add = NotificationStore.getState().setNotifications;

function Host() {
  return <Notification />;
}

describe('toasts', () => {
  let root: HTMLElement;
  beforeEach(() => {
    vi.useFakeTimers();
    root = document.createElement('div');
    root.id = 'notification-root';
    document.body.appendChild(root);
    resetNotifications();
  });
  afterEach(() => {
    resetNotifications();
    root.remove();
    vi.useRealTimers();
  });

  it('keeps each toast exactly 5000 ms, however they are staggered', () => {
    add({ title: 'a', status: 'info', system: true });
    act(() => vi.advanceTimersByTime(3000));
    add({ title: 'b', status: 'info', system: true });
    act(() => vi.advanceTimersByTime(1999));
    expect(list()).toEqual(['a', 'b']);
    act(() => vi.advanceTimersByTime(1));
    expect(list()).toEqual(['b']);
    act(() => vi.advanceTimersByTime(2999));
    expect(list()).toEqual(['b']);
    act(() => vi.advanceTimersByTime(1));
    expect(list()).toEqual([]);
  });

  it('a toast closed by hand takes its own timer with it, so no other toast leaves early', () => {
    render(<Host />);
    act(() => add({ title: 'first', status: 'info', system: true }));
    act(() => vi.advanceTimersByTime(1000));
    act(() => add({ title: 'second', status: 'info', system: true }));
    act(() => vi.advanceTimersByTime(1000));
    act(() => add({ title: 'third', status: 'info', system: true }));
    fireEvent.click(screen.getAllByRole('button', { name: 'Закрыть' })[0]);
    expect(list()).toEqual(['second', 'third']);
    // the closed toast's timer would have run out here and taken "second" with it
    act(() => vi.advanceTimersByTime(3000));
    expect(list()).toEqual(['second', 'third']);
    act(() => vi.advanceTimersByTime(1000));
    expect(list()).toEqual(['third']);
    act(() => vi.advanceTimersByTime(2000));
    expect(list()).toEqual([]);
  });

  it('drops a system toast whose title is listed, and shows only system toasts', () => {
    render(<Host />);
    act(() => {
      add({ title: 'Нет сети', status: 'error', system: true });
      add({ title: 'Нет сети', status: 'error', system: true });
      add({ title: 'Сохранено', status: 'success' });
    });
    expect(list()).toEqual(['Нет сети', 'Сохранено']);
    expect(screen.getAllByRole('status')).toHaveLength(1);
    expect(screen.queryByText('Сохранено')).toBeNull();
  });

  it('gives the operations their statuses and the in-development texts', () => {
    let api!: ReturnType<typeof Notification.use>;
    function Caller() {
      api = Notification.use();
      return null;
    }
    render(<Caller />);
    act(() => {
      api.info({ title: 'i' });
      api.error({ title: 'e' });
      api.success({ title: 's' });
      api.warning({ title: 'w', system: true });
      api.inDev();
    });
    expect(NotificationStore.getState().notifications.map(({ title, body, status, system }) => [title, body, status, system])).toEqual([
      ['i', undefined, 'info', true],
      ['e', undefined, 'error', true],
      ['s', undefined, 'success', false],
      ['w', undefined, 'warning', true],
      ['Пока недоступно', 'В разработке', 'inDev', true],
    ]);
  });

  it('runs the callback on a click on the toast, but not on its close icon', () => {
    const callback = vi.fn();
    render(<Host />);
    act(() => add({ title: 'Новое сообщение', status: 'info', system: true, callback }));
    fireEvent.click(screen.getByRole('button', { name: 'Закрыть' }));
    expect(callback).not.toHaveBeenCalled();
    act(() => add({ title: 'Ещё одно', status: 'info', system: true, callback }));
    fireEvent.click(screen.getByText('Ещё одно'));
    expect(callback).toHaveBeenCalledTimes(1);
  });

  it('gives toasts added in the same millisecond their own ids', () => {
    add({ title: 'x', status: 'info', system: true });
    add({ title: 'y', status: 'info', system: true });
    const [x, y] = NotificationStore.getState().notifications;
    expect(x.id).not.toBe(y.id);
    NotificationStore.getState().deleteNotificationsById(x.id);
    expect(list()).toEqual(['y']);
  });

  it('draws nothing without its mount point', () => {
    root.remove();
    const { container } = render(<Host />);
    act(() => add({ title: 'z', status: 'info', system: true }));
    expect(container.innerHTML).toBe('');
    expect(document.body.textContent).not.toContain('z');
  });
});
