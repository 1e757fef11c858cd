import type { Frame, Page } from 'playwright-core';
export function unnamedIcons(page: Page | Frame, options?: { root?: string; ignore?: string[] }): Promise<{ what: string; why: string }[]>;
