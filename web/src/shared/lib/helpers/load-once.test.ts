import { describe, expect, it, vi } from 'vitest';
import { loadOnce } from './load-once';

describe('loadOnce', () => {
  it('fetches once for every ask, the ones made while the fetch runs too', async () => {
    const load = vi.fn(async () => 'library');
    const get = loadOnce(load);
    const [a, b] = [get(), get()];
    expect(await a).toBe('library');
    expect(await b).toBe('library');
    expect(await get()).toBe('library');
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('forgets a failed fetch: every ask made during it fails, the next one fetches again and keeps that', async () => {
    const load = vi.fn<() => Promise<string>>().mockRejectedValueOnce(new Error('Failed to fetch dynamically imported module')).mockResolvedValue('library');
    const get = loadOnce(load);
    const [a, b] = [get(), get()];
    await expect(a).rejects.toThrow('Failed to fetch');
    await expect(b).rejects.toThrow('Failed to fetch');
    expect(await get()).toBe('library');
    expect(await get()).toBe('library');
    expect(load).toHaveBeenCalledTimes(2);
  });
});
