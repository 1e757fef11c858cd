/** A set of neighbouring messages drawn in one box; a message never leaves the group it first joined. */
export type Group = { readonly key: number; size: number; splits: number };

/** Consecutive messages of one group. */
export type Run<T> = { key: string; group: Group; items: T[] };

/**
 * Splits a list (newest first) into runs of at most `limit` neighbours. A message keeps the group it
 * joined first: a new message joins the run of its newer or older neighbour while that run has room,
 * else it opens a run of its own.
 *
 * Each call looks at the stretch that differs from the list before (by identity) and the runs that
 * touch it; every other run is handed back as the same object, so a page added costs that page, not
 * every loaded message, and a box whose messages did not change is not drawn again.
 */
export function runGrouping<T extends { id: number }>(limit = 30, keyOf: (m: T) => string | number = (m) => m.id) {
  // by the message's lasting key: a placeholder that takes the server's id stays in its group
  const groups = new Map<string | number, Group>();
  // a message seen before finds its group without reading its id: a record proxy reads it through a trap
  const known = new WeakMap<T, Group>();
  const keys = new Set<string>();
  let next = 0;
  let before: T[] = [];
  let runs: Run<T>[] = [];

  const groupOf = (m: T) => {
    let group = known.get(m);
    if (!group) {
      group = groups.get(keyOf(m));
      if (group) known.set(m, group);
    }
    return group;
  };
  const join = (list: T[], i: number) => {
    const m = list[i];
    let group = groupOf(m);
    if (group) return group;
    const newer = i > 0 ? groupOf(list[i - 1]) : undefined;
    const older = i + 1 < list.length ? groupOf(list[i + 1]) : undefined;
    group = newer && newer.size < limit ? newer : older && older.size < limit ? older : { key: next++, size: 0, splits: 0 };
    group.size += 1;
    groups.set(keyOf(m), group);
    known.set(m, group);
    return group;
  };
  const same = (a: T[], b: T[]) => a.length === b.length && a.every((m, i) => m === b[i]);

  return (list: T[]): Run<T>[] => {
    const oldN = before.length;
    const n = list.length;
    const max = Math.min(oldN, n);
    let p = 0;
    while (p < max && before[p] === list[p]) p++;
    if (p === n && n === oldN) return runs;
    let s = 0;
    while (s < max - p && before[oldN - 1 - s] === list[n - 1 - s]) s++;

    // the old runs that hold a changed place or its neighbours, as indices ra..rb from old place a to b
    let ra = 0;
    let rb = runs.length - 1;
    let a = 0;
    let b = oldN;
    if (oldN) {
      const lo = Math.max(0, p - 1);
      const hi = Math.min(oldN, oldN - s + 1) - 1;
      let at = 0;
      for (let k = 0; k < runs.length; k++) {
        const end = at + runs[k].items.length;
        if (end > lo && at <= lo) {
          ra = k;
          a = at;
        }
        if (end > hi) {
          rb = k;
          b = end;
          break;
        }
        at = end;
      }
    }
    const delta = n - oldN;

    const fresh: Run<T>[] = [];
    for (let i = a; i < b + delta; i++) {
      const group = join(list, i);
      const last = fresh[fresh.length - 1];
      if (last?.group === group) last.items.push(list[i]);
      else fresh.push({ key: '', group, items: [list[i]] });
    }
    // a run beside the stretch whose group the stretch continues becomes one run with it
    const left = runs[ra - 1];
    const right = runs[rb + 1];
    if (fresh.length) {
      if (left && left.group === fresh[0].group) {
        fresh[0].items = left.items.concat(fresh[0].items);
        ra -= 1;
      }
      const last = fresh[fresh.length - 1];
      if (right && right.group === last.group) {
        last.items = last.items.concat(right.items);
        rb += 1;
      }
    } else if (left && right && left.group === right.group) {
      fresh.push({ key: '', group: left.group, items: left.items.concat(right.items) });
      ra -= 1;
      rb += 1;
    }

    // a run takes the place (and key) of an old run of its group: an unchanged one is the old run itself
    const replaced = runs.slice(ra, rb + 1);
    for (const r of replaced) keys.delete(r.key);
    const out = fresh.map((run) => {
      const k = replaced.findIndex((r) => r.group === run.group);
      if (k >= 0) {
        const old = replaced[k];
        replaced.splice(k, 1);
        keys.add(old.key);
        if (same(old.items, run.items)) return old;
        run.key = old.key;
        return run;
      }
      let key = String(run.group.key);
      while (keys.has(key)) key = `${run.group.key}-${++run.group.splits}`;
      keys.add(key);
      run.key = key;
      return run;
    });
    runs = oldN ? runs.slice(0, ra).concat(out, runs.slice(rb + 1)) : out;
    before = list;
    return runs;
  };
}
