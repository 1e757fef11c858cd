import { DOCS, DOWNLOADS, installFakeHost, type FakeHost } from '../../../../tests/unit/fake-host';
import { viewerStore } from '@/entities/viewer';
import { resetFsState } from '@/shared/hooks/use-fs/lib/fs';
import { clearSignedInState } from './sign-out';

const CACHE = `${DOCS}/Tolvek/cache`;

describe('signing out inside the host', () => {
  let fake: FakeHost;
  beforeEach(() => {
    resetFsState();
    fake = installFakeHost();
    viewerStore.getState().tokens.set({ access_token: 'A1', refresh_token: 'R1' });
  });
  afterEach(() => fake.uninstall());

  it("empties the previous account's media cache, and leaves the user's saved files", async () => {
    // cached copies are named after the server's addresses of that account's chats
    const cached = [
      `${CACHE}/img/storagechat12a1b2.jpgphoto.jpg`,
      `${CACHE}/video/storagechat12v.mp4clip.mp4`,
      `${CACHE}/audio/storagechat12v.oggvoice.ogg`,
      `${CACHE}/document/storagechat12d.pdfcontract.pdf`,
      `${CACHE}/indexing`,
    ];
    for (const f of cached) {
      fake.dirs.add(f.slice(0, f.lastIndexOf('/')));
      fake.files.set(f, 'x');
    }
    fake.dirs.add(`${DOWNLOADS}/Tolvek`);
    fake.files.set(`${DOWNLOADS}/Tolvek/contract.pdf`, 'saved by the user');
    const reload = vi.fn();
    await clearSignedInState(reload);
    expect([...fake.files.keys()].filter((f) => f.startsWith(CACHE))).toEqual([]);
    expect(fake.files.get(`${DOWNLOADS}/Tolvek/contract.pdf`)).toBe('saved by the user');
    expect(viewerStore.getState().tokens.value).toBeFalsy();
    expect(reload).toHaveBeenCalledOnce();
  });

  it('a failure to empty it still signs the window out', async () => {
    fake.handlers['Fs.removeDir'] = () => {
      throw new Error('busy');
    };
    fake.dirs.add(`${CACHE}/img`);
    const reload = vi.fn();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await clearSignedInState(reload);
    expect(viewerStore.getState().tokens.value).toBeFalsy();
    expect(reload).toHaveBeenCalledOnce();
  });
});
