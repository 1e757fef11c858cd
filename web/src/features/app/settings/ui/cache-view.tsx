import { Button, Icons, Slider, Title } from '@/shared/ui';
import { sizeConverter } from '@/shared/lib/helpers';
import { categoryRows, hasCachedFiles, limitLabel, limitSteps, type CacheSizes, type CacheTarget } from '../lib/cache';
import styles from './settings.module.css';

export type CacheViewProps = {
  sizes: CacheSizes;
  /** limit in gigabytes, 0 for none */
  limit: number;
  position: number;
  onPosition: (position: number) => void;
  clearing: Set<CacheTarget>;
  onClear: (target: CacheTarget) => void;
};

const marks = Object.fromEntries(limitSteps.map((s) => [s.position, s.mark]));

export function CacheView({ sizes, limit, position, onPosition, clearing, onClear }: CacheViewProps) {
  const any = hasCachedFiles(sizes);
  const clearingAll = clearing.has('all');
  return (
    <div className={styles.dialog} data-testid="cache-dialog">
      <Title variant="H2" textAlign="center">
        Память устройства
      </Title>
      <div className={styles.cacheRow}>
        <Title variant="H3M">Общее ограничение по размеру</Title>
        <Title variant="H3M" className={styles.limitValue} data-testid="cache-limit">
          {limitLabel(limit)}
        </Title>
      </div>
      <div className={styles.slider} data-testid="cache-slider">
        <Slider
          min={1}
          max={5}
          step={null}
          marks={marks}
          dots
          value={position}
          onChange={(v) => onPosition(Array.isArray(v) ? v[0] : v)}
          styles={{ track: { background: 'var(--control-primary)' }, rail: { background: 'var(--control-secondary)' } }}
          ariaLabelForHandle="Ограничение кэша"
        />
      </div>
      {categoryRows
        .filter((row) => sizes[row.key] > 0)
        .map((row) => {
          const busy = clearingAll || clearing.has(row.key);
          return (
            <div key={row.key} className={styles.cacheRow} data-category={row.key}>
              <div className={styles.texts}>
                <Title variant="H3M">{row.title}</Title>
                <Title variant="H4R" primary={false}>
                  {busy ? 'Очищаем...' : sizeConverter(sizes[row.key])}
                </Title>
              </div>
              <Button.Circle variant="secondary" disabled={busy} aria-label={`Очистить: ${row.title}`} onClick={() => onClear(row.key)}>
                <Icons.BroomAnimated activeAnimate={busy} />
              </Button.Circle>
            </div>
          );
        })}
      <Button height={44} disabled={!any || clearingAll} onClick={() => onClear('all')} data-testid="cache-clear-all">
        {any ? `Очистить все  ${sizeConverter(sizes.all)}` : 'Нет кэшированных файлов'}
      </Button>
      <Title variant="H4M" primary={false} textAlign="center" textWrap>
        При достижении максимального выбранного объема памяти, система автоматически освобождает пространство, удаляя наименее
        актуальные данные из кэша и заменяя их новой информацией.
      </Title>
    </div>
  );
}
