
describe('app store', () => {
  beforeEach(() => {
    localStorage.clear();
    vi.resetModules();
  });

  it('writes its defaults at first start', async () => {
    const { appStore } = await import('./model/store');
    expect(JSON.parse(localStorage.getItem('app_storage')!)).toEqual({
      autostart: false,
      enableNotifications: true,
      enableCompanyNotifications: true,
    });
    expect(appStore.getState().photoAndVideoFromSwiper.value).toBeNull();
  });

  it('a media-viewer request survives a reload until cleared', async () => {
    const request = { type: 'img' as const, startIndex: 1, items: [{ id: 1, url: '/a.png' }, { id: 2, url: '/b.png' }] };
    (await import('./model/store')).appStore.getState().photoAndVideoFromSwiper.set(request);
    vi.resetModules();
    const { appStore } = await import('./model/store');
    expect(appStore.getState().photoAndVideoFromSwiper.value).toEqual(request);
    appStore.getState().photoAndVideoFromSwiper.clear();
    expect(JSON.parse(localStorage.getItem('app_storage')!)).not.toHaveProperty('photoAndVideoFromSwiper');
  });
});
