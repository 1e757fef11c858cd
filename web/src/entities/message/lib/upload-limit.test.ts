import { batches, limitText } from './upload-limit';

describe('the upload limits', () => {
  it.each([
    [50 * 1024 * 1024, '50 MiB'],
    [1024 * 1024 * 1024, '1 GiB'],
    [1.5 * 1024 * 1024, '1.5 MiB'],
    [512 * 1024, '512 KiB'],
  ])('%d bytes read as %s, in the unit they are counted in', (bytes, text) => {
    expect(limitText(bytes)).toBe(text);
  });

  it.each([
    [0, []],
    [20, [20]],
    [21, [20, 1]],
    [45, [20, 20, 5]],
  ])('%d files go in requests of %j', (count, sizes) => {
    const files = Array.from({ length: count }, (_, i) => i);
    const parts = batches(files, 20);
    expect(parts.map((p) => p.length)).toEqual(sizes);
    expect(parts.flat()).toEqual(files);
  });
});
