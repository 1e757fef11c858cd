import { useState } from 'react';
import cn from 'classnames';
import Icons from '../icons';
import Slider from '../slider';
import type { DrawControlProps, Tool } from './use-draw';
import styles from './canvas.module.css';

const TOOLS: Array<[Tool, string]> = [
  ['pencil', 'Карандаш'],
  ['rect', 'Прямоугольник'],
  ['circle', 'Круг'],
  ['arrow', 'Стрелка'],
];
const toolTitle = (tool: Tool) => TOOLS.find(([t]) => t === tool)?.[1] ?? tool;

/** The drawing toolbar: cancel, tool, width, colour, undo, redo, done. */
function DrawControl({ color, tool, strokeWidth, undo, redo, undoLength, redoLength, onClose, getResult }: DrawControlProps) {
  const [open, setOpen] = useState<'tools' | 'width' | null>(null);
  const toggle = (which: 'tools' | 'width') => setOpen((o) => (o === which ? null : which));
  return (
    <div className={styles.bar} data-testid="draw-control">
      <button type="button" className={styles.text} onClick={onClose}>
        Отмена
      </button>
      <div className={styles.controls}>
        <div className={styles.anchor}>
          <button type="button" className={styles.icon} title={`Инструмент: ${toolTitle(tool.value)}`} aria-label={`Инструмент: ${toolTitle(tool.value)}`} onClick={() => toggle('tools')}>
            <Icons.Canvas variant={tool.value} active />
          </button>
          {open === 'tools' && (
            <div className={styles.tools} onMouseLeave={() => setOpen(null)} role="menu">
              {TOOLS.filter(([t]) => t !== tool.value).map(([t, title]) => (
                <button
                  key={t}
                  type="button"
                  role="menuitem"
                  className={styles.icon}
                  title={title} aria-label={title}
                  onClick={() => tool.set(t)}
                >
                  <Icons.Canvas variant={t} />
                </button>
              ))}
            </div>
          )}
        </div>
        <div className={styles.anchor}>
          <button type="button" className={styles.width} title="Толщина" aria-label="Толщина" onClick={() => toggle('width')}>
            <span className={styles.dot} />
            <span className={styles.widthValue} data-testid="stroke-width">
              {strokeWidth.value}
            </span>
          </button>
          {open === 'width' && (
            <div className={styles.widthPanel} onMouseLeave={() => setOpen(null)}>
              <span className={styles.widthValue}>{strokeWidth.value}</span>
              <div className={styles.widthSlider}>
                <Slider
                  vertical
                  min={1}
                  max={100}
                  step={1}
                  value={strokeWidth.value}
                  onChange={(v) => strokeWidth.set(Array.isArray(v) ? v[0] : v)}
                  // the handle is always shown here: the width is set by it, with no hover first
                  styles={{ handle: { width: 12, height: 12, marginLeft: -4, background: 'var(--control-primary)', opacity: 1 } }}
                />
              </div>
            </div>
          )}
        </div>
        <label className={styles.color} aria-label="Цвет">
          <Icons.Canvas variant="color" />
          <input type="color" value={/^#[0-9a-f]{6}$/i.test(color.value) ? color.value : '#000000'} onChange={(e) => color.set(e.target.value)} />
        </label>
        <button type="button" className={styles.icon} title="Отменить" aria-label="Отменить" disabled={!undoLength} onClick={undo}>
          <Icons.Canvas variant="undo" active={undoLength} />
        </button>
        <button type="button" className={styles.icon} title="Повторить" aria-label="Повторить" disabled={!redoLength} onClick={redo}>
          <Icons.Canvas variant="redo" active={redoLength} />
        </button>
      </div>
      <button type="button" className={cn(styles.text, styles.action)} onClick={getResult}>
        Готово
      </button>
    </div>
  );
}

export default DrawControl;
