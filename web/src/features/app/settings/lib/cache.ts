import { FileTypes } from '@/shared/hooks/use-fs';

/** The cache folders measured by the dialog, in the order they are asked for. */
export const measuredCategories = [FileTypes.img, FileTypes.video, FileTypes.document, FileTypes.audio, FileTypes.json] as const;
export type CacheCategory = (typeof measuredCategories)[number];
export type CacheTarget = CacheCategory | 'all';
export type CacheSizes = Record<CacheTarget, number>;

export const emptySizes = (): CacheSizes => ({ img: 0, video: 0, audio: 0, document: 0, json: 0, all: 0 });

/** Rows of the dialog, in the order they are shown. */
export const categoryRows: Array<{ key: CacheCategory; title: string }> = [
  { key: FileTypes.img, title: 'Изображения' },
  { key: FileTypes.video, title: 'Видео' },
  { key: FileTypes.audio, title: 'Аудио' },
  { key: FileTypes.document, title: 'Документы' },
  { key: FileTypes.json, title: 'Системный кэш' },
];

export const clearPhrases: Record<CacheTarget, string> = {
  img: 'все фото из кэша',
  video: 'все видео из кэша',
  audio: 'все аудио из кэша',
  document: 'все документы из кэша',
  json: 'все системные файлы из кэша',
  all: 'весь кэш',
};

/** Slider positions 1..5 and the limit each stands for, in gigabytes ("0": none). */
export const limitSteps = [
  { position: 1, gigabytes: 1, mark: '1 GB' },
  { position: 2, gigabytes: 5, mark: '5 GB' },
  { position: 3, gigabytes: 10, mark: '10 GB' },
  { position: 4, gigabytes: 20, mark: '20 GB' },
  { position: 5, gigabytes: 0, mark: 'НЕТ' },
] as const;

export const CACHE_LIMIT_KEY = 'max_cache_size';

/** The stored limit in gigabytes; anything but a known value counts as no limit. */
export function readLimit(stored: string | null | undefined): number {
  if (stored === null || stored === undefined || stored.trim() === '') return 0;
  const n = Number(stored);
  return limitSteps.some((s) => s.gigabytes === n) ? n : 0;
}

export const positionOfLimit = (gigabytes: number) => limitSteps.find((s) => s.gigabytes === gigabytes)?.position ?? 5;
export const limitOfPosition = (position: number) => limitSteps.find((s) => s.position === position)?.gigabytes ?? 0;
export const limitLabel = (gigabytes: number) => (gigabytes ? `${gigabytes}GB` : 'НЕТ');

/** Sizes once `target` has been removed: computed, not measured again. */
export function sizesAfterClearing(sizes: CacheSizes, target: CacheTarget): CacheSizes {
  if (target === 'all') return emptySizes();
  const next = { ...sizes, [target]: 0 };
  next.all = measuredCategories.reduce((sum, key) => sum + next[key], 0);
  return next;
}

export const hasCachedFiles = (sizes: CacheSizes) => Object.values(sizes).some((n) => n > 0);
