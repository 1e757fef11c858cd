import type { Page } from 'playwright-core';
export function unnamedIcons(page: Page, options?: { root?: string; ignore?: string[] }): Promise<{ what: string; why: string }[]>;
