import cn from 'classnames';
import { Fragment } from 'react';
import styles from './steps.module.css';

export type StepsProps = {
  stepsCount: number;
  activeStep: number;
};

function Steps({ stepsCount, activeStep }: StepsProps) {
  return (
    <div className={styles.steps}>
      {Array.from({ length: Math.max(0, stepsCount) }, (_, i) => i + 1).map((n) => (
        <Fragment key={n}>
          {n > 1 && <span className={styles.line} data-testid="step-line" />}
          <span className={cn(styles.circle, { [styles.active]: n === activeStep })} aria-current={n === activeStep ? 'step' : undefined}>
            {n}
          </span>
        </Fragment>
      ))}
    </div>
  );
}

export default Steps;
