import type { Frame, Page } from 'playwright-core';
export function unreachable(page: Page | Frame, options?: { root?: string; ignore?: string[]; scrollers?: string[] }): Promise<{ what: string; why: string }[]>;
