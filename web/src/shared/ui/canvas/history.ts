/**
 * Undo and redo lists of whole-canvas snapshots (PNG data addresses), newest last. A full-size snapshot can weigh
 * megabytes, so each list keeps at most `maxCount` snapshots and both together at most `maxChars` characters: past
 * that the oldest steps are forgotten first.
 */
export type SnapshotHistory = {
  readonly undoLength: number;
  readonly redoLength: number;
  readonly size: number;
  /** a new step: `present` becomes undoable; the redo list stays (a stroke empties it on its own) */
  push(present: string): void;
  clearRedo(): void;
  /** the snapshot to show after undo, with `present` kept for redo; null when there is nothing to undo */
  undo(present: string): string | null;
  redo(present: string): string | null;
  clear(): void;
};

export const HISTORY_LIMITS = { maxCount: 30, maxChars: 96 * 1024 * 1024 };

export function createSnapshotHistory(limits: { maxCount: number; maxChars: number } = HISTORY_LIMITS): SnapshotHistory {
  let undoList: string[] = [];
  let redoList: string[] = [];
  let chars = 0;

  const add = (list: string[], snapshot: string, other: string[]) => {
    list.push(snapshot);
    chars += snapshot.length;
    while (list.length > limits.maxCount) chars -= list.shift()!.length;
    // over the weight: forget the oldest steps, the other list's first, never the one just taken
    while (chars > limits.maxChars && other.length) chars -= other.shift()!.length;
    while (chars > limits.maxChars && list.length > 1) chars -= list.shift()!.length;
  };
  const take = (list: string[]) => {
    const s = list.pop()!;
    chars -= s.length;
    return s;
  };

  return {
    get undoLength() {
      return undoList.length;
    },
    get redoLength() {
      return redoList.length;
    },
    get size() {
      return chars;
    },
    push(present) {
      add(undoList, present, redoList);
    },
    clearRedo() {
      for (const s of redoList) chars -= s.length;
      redoList = [];
    },
    undo(present) {
      if (!undoList.length) return null;
      const s = take(undoList);
      add(redoList, present, undoList);
      return s;
    },
    redo(present) {
      if (!redoList.length) return null;
      const s = take(redoList);
      add(undoList, present, redoList);
      return s;
    },
    clear() {
      undoList = [];
      redoList = [];
      chars = 0;
    },
  };
}
