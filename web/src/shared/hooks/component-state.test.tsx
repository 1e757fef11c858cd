import { act, renderHook } from '@testing-library/react';
import { useEasyState } from './use-easy-state';
import { useArray } from './use-array';
import { useStorage } from './use-storage';

describe('useEasyState', () => {
  it('toggles and reports each new value', () => {
    const trigger = vi.fn();
    const { result } = renderHook(() => useEasyState(false, trigger));
    act(() => result.current.toggle());
    act(() => result.current.toggle());
    expect(result.current.value).toBe(false);
    expect(trigger.mock.calls).toEqual([[true], [false]]);
  });

  it('has no toggle for a non-boolean state', () => {
    const { result } = renderHook(() => useEasyState(1));
    expect(result.current.toggle).toBeUndefined();
  });

  it('applies recipes as drafts or replacements, without calling the trigger', () => {
    const trigger = vi.fn();
    const { result } = renderHook(() => useEasyState({ n: 1, tags: ['a'] }, trigger));
    const before = result.current.value;
    act(() =>
      result.current.set((draft) => {
        draft.tags.push('b');
      }),
    );
    expect(result.current.value).toEqual({ n: 1, tags: ['a', 'b'] });
    expect(before.tags).toEqual(['a']);
    act(() => result.current.set(() => ({ n: 2, tags: [] })));
    expect(result.current.value).toEqual({ n: 2, tags: [] });
    expect(trigger).not.toHaveBeenCalled();
    act(() => result.current.set({ n: 3, tags: [] }));
    expect(trigger).toHaveBeenCalledOnce();
  });

  it('runs the callback once after the change, the newest replacing a pending one', () => {
    const first = vi.fn();
    const second = vi.fn();
    const { result } = renderHook(() => useEasyState(0));
    act(() => {
      result.current.set(1, first);
      result.current.set(2, second);
    });
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledExactlyOnceWith(2);
    const unchanged = vi.fn();
    act(() => result.current.set(2, unchanged));
    expect(unchanged).not.toHaveBeenCalled();
    act(() => result.current.set(3));
    expect(unchanged).toHaveBeenCalledExactlyOnceWith(3);
  });

  it('gives the previous render value and calls an initialiser once', () => {
    const init = vi.fn(() => 'a');
    const { result } = renderHook(() => useEasyState(init));
    act(() => result.current.set('b'));
    expect(result.current.prevValue).toBe('a');
    expect(init).toHaveBeenCalledOnce();
  });
});

describe('useArray', () => {
  const A = { id: 'a' };
  const B = { id: 'b' };
  const C = { id: 'c' };

  it('single selection keeps at most one item', () => {
    const { result } = renderHook(() => useArray<{ id: string }>({ multiple: false }));
    act(() => result.current.push(A));
    act(() => result.current.push(B));
    expect(result.current.array).toEqual([B]);
    act(() => result.current.pushOrDelete(B));
    expect(result.current.array).toEqual([]);
  });

  it('list operations', () => {
    const { result } = renderHook(() => useArray<{ id: string }>({ initialArr: [A] }));
    act(() => {
      result.current.push(B);
      result.current.unshift(C);
      result.current.pushUnique(A);
    });
    expect(result.current.getIds()).toEqual(['c', 'a', 'b']);
    act(() => result.current.pushOrDelete(A));
    act(() => result.current.unshiftOrDelete(A));
    expect(result.current.getIds()).toEqual(['a', 'c', 'b']);
    expect(result.current.findById('c')).toBe(C);
    expect(result.current.findById('zz')).toBeNull();
    act(() => result.current.deleteByIds(['a', 'b']));
    expect(result.current.array).toEqual([C]);
    act(() => result.current.concat([A, B]));
    act(() => result.current.deleteById('c'));
    expect(result.current.length).toBe(2);
    act(() => result.current.replace([B]));
    expect(result.current.array).toEqual([B]);
    act(() => result.current.clear());
    expect(result.current.length).toBe(0);
  });

  it('a change of the initial list length replaces the list', () => {
    const { result, rerender } = renderHook(({ init }) => useArray({ initialArr: init }), { initialProps: { init: [A] } });
    act(() => result.current.push(C));
    rerender({ init: [B] });
    expect(result.current.array).toEqual([A, C]);
    rerender({ init: [A, B] });
    expect(result.current.array).toEqual([A, B]);
  });
});

describe('useStorage', () => {
  beforeEach(() => localStorage.clear());
  it.each([
    ['text stays text', 'theme', 'dark', 'dark'],
    ['numbers come back as text', 'max_cache_size', 5, '5'],
    ['objects come back parsed', 'active_chats_tab', { a: 1 }, { a: 1 }],
    ['empty text is null', 'chat_list_width', '', null],
  ] as const)('%s', (_, key, value, out) => {
    const storage = useStorage();
    storage.set(key, value);
    expect(storage.get(key)).toEqual(out);
  });

  it('absent and removed keys are null', () => {
    const storage = useStorage();
    expect(storage.get('theme')).toBeNull();
    storage.set('theme', 'light');
    storage.remove('theme');
    expect(storage.get('theme')).toBeNull();
  });
});
