import { installFakeHost, type FakeHost } from '../../../../tests/unit/fake-host';
import { fetchPreviewImage, PREVIEW_IMAGE_MAX_BYTES } from './link-preview';

// One text may carry dozens of links, and their pictures are fetched without a click.
describe('link-card pictures', () => {
  let fake: FakeHost;
  beforeEach(() => {
    fake = installFakeHost();
    fake.manual = true;
    URL.createObjectURL = vi.fn(() => 'blob:picture');
  });
  afterEach(() => fake.uninstall());

  it('are fetched at most two at a time, each capped far below the host limit', async () => {
    fake.handlers['Http.httpRequest'] = () => ({ status: 200, ok: true, data: btoa('png') });
    const requests = () => fake.sent.filter((m) => m.message?.cmd === 'httpRequest');
    const shown = Array.from({ length: 5 }, (_, i) => fetchPreviewImage(`https://x.example/${i}.png`));
    await vi.waitFor(() => expect(requests()).toHaveLength(2));
    for (const m of requests()) expect(m.message.options.maxBytes).toBe(PREVIEW_IMAGE_MAX_BYTES);
    expect(PREVIEW_IMAGE_MAX_BYTES).toBeLessThanOrEqual(2 * 1024 * 1024);
    let answered = 0;
    while (fake.pending.length || requests().length < 5) {
      // each answer lets one more go, never a third at once
      await vi.waitFor(() => expect(fake.pending.length).toBeGreaterThan(0));
      expect(requests().length - answered).toBeLessThanOrEqual(2);
      answered += fake.pending.length;
      fake.flush();
      await new Promise((r) => setTimeout(r, 0));
    }
    await expect(Promise.all(shown)).resolves.toEqual(Array(5).fill('blob:picture'));
  });
  it('a picture the host refuses (too large, say) shows nothing and frees its place', async () => {
    fake.manual = false;
    fake.handlers['Http.httpRequest'] = (m) => {
      if (m.message.options.url.endsWith('big.png')) throw new Error('refused to fetch: the answer is larger than 2097152 bytes');
      return { status: 200, ok: true, data: btoa('png') };
    };
    const results = await Promise.all(['big.png', 'big.png', 'a.png'].map((n) => fetchPreviewImage(`https://x.example/${n}`)));
    expect(results).toEqual([null, null, 'blob:picture']);
  });
});
