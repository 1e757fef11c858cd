// The engine's element timing marks what the start benchmark waits for to be painted.
import 'react';

declare module 'react' {
  interface HTMLAttributes<T> {
    elementtiming?: string;
  }
}
