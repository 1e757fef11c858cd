import type { Frame, Page } from 'playwright-core';
export function lowContrast(page: Page | Frame, options?: { root?: string; min?: number; ignore?: string[] }): Promise<{ what: string; why: string }[]>;
