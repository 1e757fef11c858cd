import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useArray } from '@/shared/hooks/use-array';
import Card from '.';

// The avatar's own behaviour is under test here: its picture comes through as the address itself.
vi.mock('@/shared/hooks/use-fetch-media-content', () => ({
  useFetchMediaContent: ({ url }: { url?: string | null }) => ({ src: url ?? '', isLoading: false, error: null, getFileBlob: async () => null }),
}));


describe('Card', () => {
  it('always calls the handler of the last render, even when the view is not redrawn', () => {
    const first = vi.fn();
    const second = vi.fn();
    const { rerender } = render(<Card title="Анна" subtitle="в сети" onClick={first} />);
    rerender(<Card title="Анна" subtitle="в сети" onClick={second} />);
    fireEvent.click(screen.getByText('Анна'));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it('redraws for a new title or subtitle but not for other props alone', () => {
    const { rerender } = render(<Card title="Анна" subtitle="в сети" companyNames={['Tolvek']} />);
    rerender(<Card title="Анна" subtitle="в сети" companyNames={['Другая']} />);
    expect(screen.getByText('Tolvek')).toBeInTheDocument();
    rerender(<Card title="Анна" subtitle="была вчера" companyNames={['Другая']} />);
    expect(screen.getByText('была вчера')).toBeInTheDocument();
    expect(screen.getByText('Другая')).toBeInTheDocument();
  });
});

describe('Card.List', () => {
  const rows = [
    { id: 1, title: 'Анна' },
    { id: 2, title: 'Борис', disabledSelect: true },
    { id: 3, title: 'Вера' },
  ];

  it('toggles rows at the front of the selection, after the row handler, and skips rows that cannot be selected', () => {
    const order: string[] = [];
    const { result } = renderHook(() => useArray<{ id: number | string }>());
    const items = rows.map((r) => ({ ...r, onClick: () => order.push(`click ${r.id}:${result.current.getIds().join(',')}`) }));
    const { rerender } = render(<Card.List items={items} selected={result.current} />);
    const click = (name: string) => {
      act(() => void fireEvent.click(screen.getByText(name)));
      rerender(<Card.List items={items} selected={result.current} />);
    };
    click('Анна');
    click('Вера');
    expect(result.current.getIds()).toEqual([3, 1]);
    click('Борис');
    expect(result.current.getIds()).toEqual([3, 1]);
    click('Анна');
    expect(result.current.getIds()).toEqual([3]);
    expect(order).toEqual(['click 1:', 'click 3:1', 'click 2:3,1', 'click 1:3,1']);
    expect(screen.getAllByTestId('card-row').map((r) => r.getAttribute('aria-selected'))).toEqual(['false', null, 'true']);
  });

  it('marks the active row and hands remove the numeric id and the title', () => {
    const remove = vi.fn();
    render(<Card.List items={[{ id: '5', title: 'Илья', remove }, { id: 6, title: 'Юля' }]} activeItem={6} />);
    fireEvent.click(screen.getByRole('button', { name: 'Удалить' }));
    expect(remove).toHaveBeenCalledWith(5, 'Илья');
    expect(screen.getAllByTestId('card-row')[1].className).toMatch(/activeRow/);
    expect(screen.getAllByTestId('card-row')[0].className).not.toMatch(/activeRow/);
  });
});
