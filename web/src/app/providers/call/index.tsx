import type { ReactNode } from 'react';

/** Call signalling comes with the calls work; until then it only passes its children on. */
export function CallProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
