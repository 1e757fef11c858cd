import { render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import Avatar from '@/shared/ui/avatar';
import { EmojiItem } from '@/shared/ui/emoji/item';
import { configureEmoji, emojiSettings } from '@/shared/ui/emoji/settings';

vi.mock('@/shared/hooks/use-fetch-media-content', () => ({
  useFetchMediaContent: ({ url }: { url?: string | null }) => ({ src: url ?? '', isLoading: false, error: null, getFileBlob: async () => null }),
}));

/** Every address given to an <img>, as attribute or property: the browser looks the picture up for each. */
function recordImgSources() {
  const given: string[] = [];
  const attr = Element.prototype.setAttribute;
  vi.spyOn(Element.prototype, 'setAttribute').mockImplementation(function (this: Element, name: string, value: string) {
    if (this instanceof HTMLImageElement && name === 'src') given.push(value);
    return attr.call(this, name, value);
  });
  const prop = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src')!;
  vi.spyOn(HTMLImageElement.prototype, 'src', 'set').mockImplementation(function (this: HTMLImageElement, value: string) {
    given.push(value);
    prop.set!.call(this, value);
  });
  return given;
}

describe('a new picture is given its address once', () => {
  const style = emojiSettings.style;
  afterEach(() => {
    vi.restoreAllMocks();
    configureEmoji({ style });
  });

  it.each([
    ['an avatar', () => <Avatar name="Борис" img="blob:held/1" />, 'blob:held/1'],
    ['an emoji picture', () => <EmojiItem emoji="😀" />, '/emoji/1f600.png'],
  ])('%s', (_what, view, src) => {
    configureEmoji({ style: 'apple', pictureBaseUrl: '/emoji/' });
    const given = recordImgSources();
    const { container, rerender } = render(view());
    expect(given).toEqual([src]);
    expect(container.querySelector('img')?.getAttribute('src')).toBe(src);
    rerender(view());
    expect(given).toEqual([src]);
  });

  it('an avatar given another address shows it', () => {
    const given = recordImgSources();
    const { container, rerender } = render(<Avatar name="Борис" img="blob:held/1" />);
    rerender(<Avatar name="Борис" img="blob:held/2" />);
    expect(container.querySelector('img')?.getAttribute('src')).toBe('blob:held/2');
    expect(given).toEqual(['blob:held/1', 'blob:held/2']);
  });
});
