import { act, render } from '@testing-library/react';
import { useZustand } from './use-zustand';
import { useCreateSelectors } from './use-create-selectors';
import { create } from 'zustand';

type S = { a: string | null; b: number; list: { id: number }[]; local: string | null };

const make = (name = 'test_storage') =>
  useZustand<S>({
    keys: ['a', 'b', 'list', 'local'],
    default: { b: 1, list: [] },
    forStorage: { keys: ['a', 'b', 'list'], storageName: name },
  });

const stored = (name = 'test_storage') => JSON.parse(localStorage.getItem(name) ?? 'null');

beforeEach(() => localStorage.clear());

describe('persisted store', () => {
  it('writes the defaults of persisted slices at first start, and only those', () => {
    make();
    expect(stored()).toEqual({ b: 1, list: [] });
  });

  it('keeps both writes when two windows set different slices', () => {
    const windowA = make();
    const windowB = make();
    windowA.getState().a.set('from A');
    windowB.getState().b.set(42);
    expect(stored()).toEqual({ a: 'from A', b: 42, list: [] });
    // A later window starts from both.
    const next = make();
    expect(next.getState().a.value).toBe('from A');
    expect(next.getState().b.value).toBe(42);
  });

  it.each([['not json{'], ['[1,2]'], ['"text"'], ['null']])('treats stored %j as empty', (text) => {
    localStorage.setItem('test_storage', text);
    const store = make();
    expect(store.getState().b.value).toBe(1);
    expect(store.getState().a.value).toBeNull();
    store.getState().a.set('x');
    expect(stored()).toEqual({ b: 1, list: [], a: 'x' });
  });

  it('clear returns to the default, removing the field when there is none', () => {
    const store = make();
    store.setStateOutsideComponent({ a: 'x', b: 5 });
    expect(stored()).toMatchObject({ a: 'x', b: 5 });
    store.getState().a.clear();
    store.getState().b.clear();
    expect(stored()).toEqual({ b: 1, list: [] });
    expect(store.getState().a.value).toBeNull();
    expect(store.getState().b.value).toBe(1);
  });

  it('does not persist slices left out of storage', () => {
    const store = make();
    store.getState().local.set('only here');
    expect(stored()).not.toHaveProperty('local');
    expect(make().getState().local.value).toBeNull();
  });

  it('list operations edit the value and persist it', () => {
    const store = make();
    const list = () => store.getState().list;
    list().push({ id: 1 });
    list().concat([{ id: 2 }, { id: 3 }]);
    list().splice(1, 1, { id: 9 });
    expect(list().value.map((i) => i.id)).toEqual([1, 9, 3]);
    list().splice(0, 1);
    list().slice(0, 1);
    expect(list().value).toEqual([{ id: 9 }]);
    expect(list().indexOf(list().value[0])).toBe(0);
    const seen: number[] = [];
    list().forEach((i) => seen.push(i.id));
    expect(seen).toEqual([9]);
    expect(stored().list).toEqual([{ id: 9 }]);
  });

  it('stores a proxied record as its plain fields', () => {
    const store = make();
    const record = { id: 1, first: 'a' };
    const proxy = new Proxy(record, { get: (t, p) => (p === 'derived' ? 'x' : (t as any)[p]) });
    (store.getState().list.set as (v: unknown) => void)([proxy]);
    expect(stored().list).toEqual([{ id: 1, first: 'a' }]);
  });
});

describe('store methods and rendering', () => {
  it('methods get the state and an updater', () => {
    const store = useZustand<{ count: number; label: string }, { count: { inc: () => void } }>({
      keys: ['count', 'label'],
      default: { count: 0, label: '' },
      methods: {
        count: (use) => ({
          inc: () => {
            const { state, updater } = use();
            updater({ count: state.count.value + 1, label: `n${state.count.value + 1}` });
          },
        }),
      },
    });
    store.getState().count.inc();
    store.getState().count.inc();
    expect(store.getState().count.value).toBe(2);
    expect(store.getState().label.value).toBe('n2');
    expect(localStorage.length).toBe(0);
  });

  it('re-renders only components whose slice changed', () => {
    const store = useZustand<{ x: number; y: number }>({ keys: ['x', 'y'], default: { x: 0, y: 0 } });
    const renders = { x: 0, y: 0 };
    const X = () => {
      renders.x++;
      return <span>{store.use.x().value}</span>;
    };
    const Y = () => {
      renders.y++;
      return <span>{store.use.y().value}</span>;
    };
    const { container } = render(
      <>
        <X />
        <Y />
      </>,
    );
    act(() => store.getState().x.set(5));
    expect(container.textContent).toBe('50');
    expect(renders).toEqual({ x: 2, y: 1 });
  });

  it('useCreateSelectors adds a hook per key', () => {
    const plain = useCreateSelectors(create(() => ({ items: [1], open: false })));
    const View = () => <span>{String(plain.use.open())}</span>;
    const { container } = render(<View />);
    act(() => plain.setState({ open: true }));
    expect(container.textContent).toBe('true');
  });
});
