import { AnimatePresence, motion } from '@/shared/lib/motion';
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { animationVariants } from '../animation';
import Icons from '../icons';
import Title from '../title';
import styles from './collapse.module.css';

export type CollapseProps = {
  title?: ReactNode;
  subtitle?: ReactNode;
  isOpen?: boolean;
  openClose?: (isOpen: boolean) => void;
  headerStyle?: CSSProperties;
  childStyle?: CSSProperties;
  children?: ReactNode;
};

function Collapse({ title, subtitle, isOpen = false, openClose, headerStyle, childStyle, children }: CollapseProps) {
  const [open, setOpen] = useState(isOpen);
  useEffect(() => setOpen(isOpen), [isOpen]);
  const report = useRef(openClose);
  report.current = openClose;
  useEffect(() => {
    report.current?.(open);
  }, [open]);

  return (
    <div className={styles.collapse}>
      <div className={styles.header} style={headerStyle} onClick={() => setOpen((v) => !v)} role="button" aria-expanded={open}>
        <div className={styles.titles}>
          <Title variant="H4S" textWrap>
            {title}
          </Title>
          {subtitle && (
            <Title variant="H4M" primary={false}>
              {subtitle}
            </Title>
          )}
        </div>
        <span className={styles.arrow}>
          <Icons.ArrowAnimated variant="rotate" initialDeg={0} animateDeg={90} activeAnimate={open} />
        </span>
      </div>
      <AnimatePresence initial={false}>
        {open && (
          <motion.div {...animationVariants.autoHeight} onClick={(e) => e.stopPropagation()}>
            <div style={childStyle}>{children}</div>
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
}

export default Collapse;
