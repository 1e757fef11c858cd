import { describe, expect, it } from 'vitest';
import { createRecordProxy, proxiedRecord, recordProxyKind } from '.';

type Rec = { id: number; name: string; tags?: string[] };
type Derived = { upper: string; counted: number; self: boolean };

/** Both ways of making a proxy, over the same derived fields: `counted` counts its own runs. */
function makers() {
  let runs = 0;
  const kind = recordProxyKind<Rec, { suffix: string }, Derived>(
    {
      upper: ({ record, extra }) => record.name.toUpperCase() + extra.suffix,
      counted: () => ++runs,
      self: (_s, self) => self.upper === self.name.toUpperCase() + '!',
    },
    { writable: true, cached: new Set<keyof Derived>(['counted']) },
  );
  return {
    runs: () => runs,
    kind: (r: Rec) => kind(r, { suffix: '!' }),
    plain: (r: Rec) => {
      const p: Rec & Readonly<Derived> = createRecordProxy<Rec, Derived>(
        r,
        { upper: () => r.name.toUpperCase() + '!', counted: () => ++runs, self: () => p.upper === p.name.toUpperCase() + '!' },
        { writable: true, cached: new Set<keyof Derived>(['counted']) },
      );
      return p;
    },
  };
}

describe.each(['kind', 'plain'] as const)('a record proxy (%s)', (how) => {
  it('reads through to the record, works derived fields out, and gives the record back', () => {
    const m = makers();
    const record: Rec = { id: 1, name: 'анна', tags: ['a'] };
    const p = m[how](record);
    expect([p.id, p.name, p.tags, p.upper, p.self]).toEqual([1, 'анна', ['a'], 'АННА!', true]);
    expect('upper' in p && 'id' in p && !('missing' in p)).toBe(true);
    expect({ ...p }).toEqual(record);
    expect(JSON.parse(JSON.stringify(p))).toEqual(record);
    expect((p as unknown as { toJSON(): Rec }).toJSON()).toBe(record);
    expect(proxiedRecord(p)).toBe(record);
  });

  it('keeps a cached field until a write through the proxy, which reaches the record', () => {
    const m = makers();
    const record: Rec = { id: 1, name: 'анна' };
    const p = m[how](record);
    expect([p.counted, p.counted]).toEqual([1, 1]);
    p.name = 'борис';
    expect(record.name).toBe('борис');
    expect([p.upper, p.counted]).toEqual(['БОРИС!', 2]);
    // each proxy has a cache of its own
    expect(m[how](record).counted).toBe(3);
  });

  it('refuses writes of derived fields and deletes, and works over a frozen record', () => {
    const m = makers();
    const p = m[how](Object.freeze({ id: 2, name: 'вера' }));
    expect(() => {
      (p as { upper: string }).upper = 'x';
    }).toThrow(TypeError);
    expect(() => delete (p as { name?: string }).name).toThrow(TypeError);
    expect([p.name, p.upper, Object.keys(p)]).toEqual(['вера', 'ВЕРА!', ['id', 'name']]);
  });
});

it('a kind that is not writable refuses every write', () => {
  const make = recordProxyKind<Rec, null, { n: number }>({ n: ({ record }) => record.id * 2 });
  const record = { id: 3, name: 'гена' };
  const p = make(record, null);
  expect(() => {
    p.name = 'x';
  }).toThrow(TypeError);
  expect([record.name, p.n]).toEqual(['гена', 6]);
});
