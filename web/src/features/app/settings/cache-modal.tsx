import { useEffect, useRef, useState } from 'react';
import { Modal } from '@/shared/ui';
import type { ModalTypes } from '@/shared/ui';
import { fs } from '@/shared/hooks/use-fs';
import {
  CACHE_LIMIT_KEY,
  clearPhrases,
  emptySizes,
  limitOfPosition,
  measuredCategories,
  positionOfLimit,
  readLimit,
  sizesAfterClearing,
  type CacheSizes,
  type CacheTarget,
} from './lib/cache';
import { CacheView } from './ui/cache-view';

type Props = { modal: ModalTypes.UseReturnedType<unknown> };

const where = (target: CacheTarget) => ({ baseDir: 'document' as const, folder: 'cache', fileType: target === 'all' ? undefined : target });

async function sizeOf(target: CacheTarget): Promise<number> {
  try {
    return (await fs.getMetadata(where(target)))?.size ?? 0;
  } catch {
    return 0; // a folder that cannot be measured counts as empty
  }
}

async function measure(): Promise<CacheSizes> {
  const sizes = emptySizes();
  for (const key of [...measuredCategories, 'all'] as const) sizes[key] = await sizeOf(key);
  return sizes;
}

/** How much the media cache holds, its size limit, and clearing it. */
export function CacheModal({ modal }: Props) {
  const [sizes, setSizes] = useState<CacheSizes>(emptySizes);
  const [limit, setLimit] = useState(() => readLimit(localStorage.getItem(CACHE_LIMIT_KEY)));
  const [clearing, setClearing] = useState<Set<CacheTarget>>(() => new Set());
  const opening = useRef(0);

  useEffect(() => {
    if (!modal.isOpen) return;
    const mine = ++opening.current;
    setSizes(emptySizes());
    setLimit(readLimit(localStorage.getItem(CACHE_LIMIT_KEY)));
    void measure().then((s) => mine === opening.current && setSizes(s));
  }, [modal.isOpen]);

  const onPosition = (position: number) => {
    const gigabytes = limitOfPosition(position);
    setLimit(gigabytes);
    localStorage.setItem(CACHE_LIMIT_KEY, String(gigabytes));
  };

  const mark = (target: CacheTarget, on: boolean) =>
    setClearing((prev) => {
      const next = new Set(prev);
      if (on) next.add(target);
      else next.delete(target);
      return next;
    });

  const clear = async (target: CacheTarget) => {
    mark(target, true);
    try {
      await fs.remove(where(target));
      setSizes((s) => sizesAfterClearing(s, target));
    } catch (e) {
      console.error('clearing the cache failed', e);
      const measured = await measure(); // show what is really left
      setSizes(measured);
    } finally {
      mark(target, false);
    }
  };

  const confirm = Modal.useConfirm<CacheTarget>((yes, target) => {
    if (yes && target) void clear(target);
  });
  const ask = (target: CacheTarget) =>
    confirm.open(target, {
      title: 'Очистить кэш',
      subtitle: `Вы действительно хотите очистить ${clearPhrases[target]}?`,
      okText: 'Да, очистить',
      closeText: 'Отмена',
    });

  return (
    <>
      <Modal isOpen={modal.isOpen} close={modal.close}>
        <CacheView sizes={sizes} limit={limit} position={positionOfLimit(limit)} onPosition={onPosition} clearing={clearing} onClear={ask} />
      </Modal>
      <Modal.Confirm {...confirm} />
    </>
  );
}
