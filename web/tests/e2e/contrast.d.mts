import type { Page } from 'playwright-core';
export function lowContrast(page: Page, options?: { root?: string; min?: number; ignore?: string[] }): Promise<{ what: string; why: string }[]>;
