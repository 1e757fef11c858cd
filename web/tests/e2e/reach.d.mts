import type { Page } from 'playwright-core';
export function unreachable(page: Page, options?: { root?: string; ignore?: string[]; scrollers?: string[] }): Promise<{ what: string; why: string }[]>;
