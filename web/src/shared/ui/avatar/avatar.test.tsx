import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import Avatar, { avatarColors, avatarInitials } from '.';

// The avatar's own behaviour is under test here: its picture comes through as the address itself,
// and the addresses in `held` as bytes another view holds (null: let go before this view held them).
const media = vi.hoisted(() => ({ held: new Map<string, string | null>(), fetched: [] as string[] }));
vi.mock('@/shared/hooks/use-fetch-media-content', () => ({
  useFetchMediaContent: ({ url }: { url?: string | null }) => {
    if (url) media.fetched.push(url);
    return { src: url ?? '', isLoading: false, error: null, getFileBlob: async () => null };
  },
}));
vi.mock('@/shared/hooks/use-fetch-media-content/held', () => ({
  isMediaHeld: (url: string) => media.held.has(url),
  knownSrc: (url: string) => media.held.get(url) ?? '',
  holdShown: (url: string) => {
    const src = media.held.get(url);
    return src ? { url: src, release: () => {} } : null;
  },
}));


describe('avatar preview', () => {
  it.each([
    ['Анна Петрова', 'АП'],
    ['анна петрова', 'ап'],
    ['Иван', 'И'],
    ['Иван  Сергеевич Петров', 'ИС'],
    ['  Иван', ' '],
    [' Иван Петров', 'ИП'],
    ['😀 Смайл', '😀С'],
    ['', ''],
  ])('%j gives %j', (name, initials) => {
    expect(avatarInitials(name)).toBe(initials);
  });

  it.each([
    ['Анна Петрова', ['#FF8A65', '#EA5A5A']],
    ['Bob', ['#FF8A65', '#EA5A5A']],
    ['Галина', ['#FF8A65', '#FFB74D']],
    ['ёжик', ['#9575CD', '#7986CB']],
    ['Ольга', ['#4DD0E1', '#4DB6AC']],
    ['Юлия', ['#E57373', '#F06292']],
    ['zed', ['#E57373', '#F06292']],
    ['7 Sky', ['#E57373', '#F06292']],
    ['0 zero', ['#9575CD', '#7986CB']],
    ['  Иван', ['#9575CD', '#7986CB']],
    ['', ['#9575CD', '#7986CB']],
    [undefined, ['#9575CD', '#7986CB']],
  ])('%j takes the pair %j', (name, pair) => {
    expect(avatarColors(name)).toEqual(pair);
  });
});

describe('Avatar', () => {
  it('shows the initials on the gradient of the name', () => {
    render(<Avatar name="Анна Петрова" size={40} />);
    expect(screen.getByTestId('avatar-initials')).toHaveTextContent('АП');
    expect(screen.getByTestId('avatar').firstElementChild).toHaveStyle({
      background: 'linear-gradient(70.91deg, #FF8A65 0%, #EA5A5A 100%)',
    });
    expect(screen.getByTestId('avatar')).toHaveStyle({ width: '40px', fontSize: '20px' });
  });

  it('shows the camera picture for a nameless avatar with photoIcon, and a person without', () => {
    const { rerender, container } = render(<Avatar photoIcon />);
    expect(container.querySelector('circle[fill="#FFFFFF"]')).not.toBeNull();
    rerender(<Avatar />);
    expect(container.querySelector('circle[fill="#FFFFFF"]')).toBeNull();
    expect(container.querySelector('svg')).not.toBeNull();
  });

  it('falls back to the initials when the picture fails', () => {
    render(<Avatar name="Борис" img="/media/broken.png" />);
    expect(screen.queryByTestId('avatar-initials')).toBeNull();
    fireEvent.error(screen.getByRole('img'));
    expect(screen.getByTestId('avatar-initials')).toHaveTextContent('Б');
  });

  it('shows a picture once loaded, and a status dot only for online or a directory status', () => {
    const { rerender } = render(<Avatar name="Борис" img="/media/b.png" networkStatus="offline" />);
    fireEvent.load(screen.getByRole('img'));
    expect(screen.getByRole('img').className).not.toMatch(/pending/);
    expect(screen.queryByTestId('avatar-status')).toBeNull();
    rerender(<Avatar name="Борис" img="/media/b.png" networkStatus="online" size={200} />);
    expect(screen.getByTestId('avatar-status')).toHaveStyle({ background: 'var(--status-inoffice)', width: '30px' });
    rerender(<Avatar name="Борис" employeeStatuses="vacation" size={50} />);
    expect(screen.getByTestId('avatar-status')).toHaveStyle({ background: 'var(--status-vacation)', width: '16px' });
  });

  // a dot with the first render shows at once; one that comes later fades in, and one that goes fades out
  it.each([
    { when: 'with the first render', first: 'online', then: 'online', fadesIn: false, staysWhileLeaving: false },
    { when: 'after the first render', first: null, then: 'online', fadesIn: true, staysWhileLeaving: false },
    { when: 'and then goes away', first: 'online', then: null, fadesIn: false, staysWhileLeaving: true },
  ])('a status dot $when', async ({ first, then, fadesIn, staysWhileLeaving }) => {
    const { rerender } = render(<Avatar name="Борис" networkStatus={first} />);
    rerender(<Avatar name="Борис" networkStatus={then} />);
    if (then) expect(Number(screen.getByTestId('avatar-status').style.opacity) < 1).toBe(fadesIn);
    if (staysWhileLeaving) {
      expect(screen.getByTestId('avatar-status')).toBeInTheDocument();
      await waitFor(() => expect(screen.queryByTestId('avatar-status')).toBeNull());
    }
  });

  it('a picture loaded once shows at once in another avatar, with no spinner; one that failed loads again', () => {
    const first = render(<Avatar name="Борис" img="/media/seen.png" />);
    fireEvent.load(screen.getByRole('img'));
    first.unmount();
    render(<Avatar name="Борис" img="/media/seen.png" />);
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.getByRole('img').className).not.toMatch(/pending/);
    fireEvent.error(screen.getByRole('img'));
    cleanup();
    render(<Avatar name="Борис" img="/media/seen.png" />);
    expect(screen.getByRole('progressbar')).toBeInTheDocument();
    expect(screen.getByRole('img').className).toMatch(/pending/);
  });

  it('a picture another view holds is shared: drawn as a background once loaded, fetched after all once let go', () => {
    media.held.set('/media/held.png', '/media/held.png');
    media.held.set('/media/gone.png', null);
    media.fetched.length = 0;
    // not loaded yet anywhere: a picture element whose load is awaited
    const first = render(<Avatar name="Борис" img="/media/held.png" />);
    fireEvent.load(screen.getByRole('img'));
    first.unmount();
    const { container } = render(<Avatar name="Борис" img="/media/held.png" />);
    expect(container.querySelector('img')).toBeNull();
    expect(screen.getByRole('img', { name: 'Борис' }).style.backgroundImage).toContain('/media/held.png');
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(media.fetched).toEqual([]);
    cleanup();
    render(<Avatar name="Борис" img="/media/gone.png" />);
    expect(media.fetched).toContain('/media/gone.png');
    expect(screen.getByRole('img').tagName).toBe('IMG');
    media.held.clear();
  });

  it('avatars sharing an object address draw it through one rule of their own', () => {
    media.held.set('blob:tolvek://localhost/7', 'blob:tolvek://localhost/7');
    const first = render(<Avatar name="Борис" img="blob:tolvek://localhost/7" />);
    fireEvent.load(screen.getByRole('img'));
    first.unmount();
    render(
      <>
        <Avatar name="Борис" img="blob:tolvek://localhost/7" />
        <Avatar name="Борис" img="blob:tolvek://localhost/7" />
      </>,
    );
    const [a, b] = screen.getAllByRole('img', { name: 'Борис' });
    expect(a.getAttribute('style')).toBeNull();
    const own = [...a.classList].filter((c) => b.classList.contains(c) && c.startsWith('avatar-picture-'));
    expect(own).toHaveLength(1);
    const rules = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules].map((r) => r.cssText));
    expect(rules.filter((r) => r.startsWith(`.${own[0]}`) && r.includes('blob:tolvek://localhost/7'))).toHaveLength(1);
    media.held.clear();
  });
});
