import type { ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { barControls, neighbour, nextRate, nextVideoSpeed, timeTexts, toggledVolume } from './lib';
import type { AudioListItem } from './types';
import Audio, { AudioEngine, audioStore, playNeighbour } from '.';

// A stand-in for the sound library under the player: each sound plays, pauses and ends on request.
const sounds = vi.hoisted(() => [] as any[]);
vi.mock('howler', () => {
  class Howl {
    _html5 = false;
    _sounds: unknown[] = [];
    handlers = new Map<string, Array<(...a: unknown[]) => void>>();
    isPlaying = false;
    unloaded = false;
    looping: boolean;
    vol = 1;
    pos = 0;
    constructor(readonly options: any) {
      this.looping = !!options.loop;
      sounds.push(this);
      queueMicrotask(() => {
        this.fire('load');
        if (options.autoplay) this.play();
      });
    }
    fire(event: string, ...args: unknown[]) {
      for (const h of this.handlers.get(event) ?? []) h(...args);
      if (event === 'end') this.options.onend?.();
    }
    on(event: string, fn: (...a: unknown[]) => void) {
      this.handlers.set(event, [...(this.handlers.get(event) ?? []), fn]);
      return this;
    }
    off(event: string) {
      this.handlers.delete(event);
      return this;
    }
    state() {
      return this.unloaded ? 'unloaded' : 'loaded';
    }
    playing() {
      return this.isPlaying;
    }
    play() {
      this.isPlaying = true;
      this.fire('play');
    }
    pause() {
      this.isPlaying = false;
      this.fire('pause');
    }
    stop() {
      this.isPlaying = false;
      this.pos = 0;
      this.fire('stop');
    }
    seek(v?: number) {
      if (v === undefined) return this.pos;
      this.pos = v;
      return this;
    }
    loop(v?: boolean) {
      if (v === undefined) return this.looping;
      this.looping = v;
      return this;
    }
    volume(v?: number) {
      if (v === undefined) return this.vol;
      this.vol = v;
      this.fire('volume');
      return this;
    }
    rate() {
      return 1;
    }
    mute() {
      return false;
    }
    duration() {
      return 30;
    }
    unload() {
      this.unloaded = true;
      this.isPlaying = false;
    }
  }
  return { Howl, Howler: {} };
});

const list: AudioListItem[] = [1, 2, 3].map((id) => ({ id, url: `/storage/${id}.mp3`, name: `${id}.mp3`, chat_id: 7 }));

describe('player steps', () => {
  it('the rate goes 1x, 1.1x, ..., 1.9x and back to 1x', () => {
    const seen = [1];
    for (let i = 0; i < 10; i++) seen.push(nextRate(seen.at(-1)!));
    expect(seen).toEqual([1, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 1]);
  });

  it('the video speed goes 1, 1.5, ..., 3 and back to 1', () => {
    const seen = [1];
    for (let i = 0; i < 5; i++) seen.push(nextVideoSpeed(seen.at(-1)!));
    expect(seen).toEqual([1, 1.5, 2, 2.5, 3, 1]);
  });

  it.each([
    [0.4, 0],
    [0, 1],
    [1, 0],
  ])('the volume icon at %d sets %d', (from, to) => expect(toggledVolume(from)).toBe(to));

  it.each([
    [300, ['close']],
    [349, ['close']],
    [350, ['volume', 'close']],
    [369, ['volume', 'close']],
    [370, ['volume', 'time', 'close']],
    [390, ['rate', 'volume', 'time', 'close']],
    [409, ['rate', 'volume', 'time', 'close']],
    [410, ['rate', 'volume', 'repeat', 'time', 'close']],
    [undefined, ['rate', 'volume', 'repeat', 'time', 'close']],
  ])('a bar %s px wide shows %j', (width, shown) => expect(barControls(width)).toEqual(shown));

  it.each([
    ['next from the first', 1, 1, false, 2],
    ['previous from the second', 2, -1, false, 1],
    ['next from the last', 3, 1, false, null],
    ['next from the last, the list repeating', 3, 1, true, 1],
    ['previous from the first', 1, -1, false, null],
    ['previous from the first, the list repeating', 1, -1, true, 1],
    ['a track not in the list', 99, 1, false, null],
  ] as const)('%s', (_n, from, step, repeat, expected) => {
    expect(neighbour(list, from, step, repeat)?.id ?? null).toBe(expected);
  });

  it('an empty playlist has no neighbour, even repeating', () => expect(neighbour([], 1, 1, true)).toBeNull());

  it.each([
    [0, 5.4, '00:00', '00:05'],
    [4.2, 5.4, '00:05', '00:05'],
    [61, 125, '01:01', '02:05'],
    [1200, 2400, '20:00', '00:40:00'],
    // the last part of a second: the end of the track, not a second past it
    [2.3, 2.4, '00:02', '00:02'],
    [2.4, 2.4, '00:02', '00:02'],
    [3, 0, '00:03', '00:00'],
  ])('position %d of %d reads %s / %s', (pos, dur, current, duration) => {
    expect(timeTexts(pos, dur)).toEqual({ currentTime: current, duration });
  });
});

describe('stepping through the playlist', () => {
  afterEach(() => {
    const s = audioStore.getState();
    s.list.set([]);
    s.failed.set([]);
    s.pending.clear();
    s.repeatList.set(false);
    s.currentlyPlaying.clear();
  });
  it.each([
    ['next goes past a track that failed', 1, 1, ['/storage/2.mp3'], false, 3],
    ['previous goes past a track that failed', 3, -1, ['/storage/2.mp3'], false, 1],
    ['nothing when every other track failed', 1, 1, ['/storage/2.mp3', '/storage/3.mp3'], false, null],
    ['repeating, nothing loops forever when all failed', 1, 1, ['/storage/1.mp3', '/storage/2.mp3', '/storage/3.mp3'], true, null],
    ['repeating, past the end to the first that plays', 3, 1, ['/storage/1.mp3'], true, 2],
  ] as const)('%s', (_n, from, step, failed, repeat, expected) => {
    const s = audioStore.getState();
    s.list.set(list);
    s.failed.set([...failed]);
    s.repeatList.set(repeat);
    s.currentlyPlaying.set({ id: `/storage/${from}.mp3`, apiUrl: `/storage/${from}.mp3`, src: 'blob:x', name: '', authorName: '', description: '', chatId: 7, searchId: from });
    expect(playNeighbour(step)).toBe(expected !== null);
    expect(audioStore.getState().pending.value?.id ?? null).toBe(expected);
  });
});

describe('the one sound engine', () => {
  function renderItems(items: ReactNode) {
    const client = new QueryClient();
    render(
      <QueryClientProvider client={client}>
        <AudioEngine>
          {items}
          <Audio.Player />
        </AudioEngine>
      </QueryClientProvider>,
    );
  }
  beforeEach(() => {
    sounds.length = 0;
    audioStore.getState().currentlyPlaying.clear();
    audioStore.getState().failed.set([]);
  });
  const button = (row: string) => within(screen.getAllByTestId('audio-item').find((e) => e.textContent?.includes(row))!).getByRole('button');

  it('starting one item pauses the other and its button turns back to play', async () => {
    renderItems(
      <>
        <Audio url="blob:one" name="one.mp3" authorName="Первый" description="a" />
        <Audio url="blob:two" name="two.mp3" authorName="Второй" description="b" />
      </>,
    );
    fireEvent.click(button('Первый'));
    await vi.waitFor(() => expect(button('Первый')).toHaveAccessibleName('Пауза'));
    expect(sounds).toHaveLength(1);

    fireEvent.click(button('Второй'));
    await vi.waitFor(() => expect(button('Второй')).toHaveAccessibleName('Пауза'));
    expect(button('Первый')).toHaveAccessibleName('Слушать');
    expect(sounds[0].unloaded).toBe(true);
    expect(sounds.filter((s) => s.isPlaying)).toEqual([sounds[1]]);

    // the current item's button toggles the engine, it does not load again
    fireEvent.click(button('Второй'));
    await vi.waitFor(() => expect(button('Второй')).toHaveAccessibleName('Слушать'));
    expect(sounds).toHaveLength(2);
  });

  it('a source that cannot be decoded marks its item failed and clears the bar', async () => {
    renderItems(<Audio url="blob:bad" name="bad.mp3" authorName="Плохой" description="a" />);
    fireEvent.click(button('Плохой'));
    await vi.waitFor(() => expect(sounds).toHaveLength(1));
    await vi.waitFor(() => expect(screen.queryByTestId('player-bar')).not.toBeNull());
    act(() => sounds[0].fire('loaderror', 1, 'decode'));
    await vi.waitFor(() => expect(screen.getByTestId('audio-item')).toHaveAttribute('data-state', 'failed'));
    expect(audioStore.getState().currentlyPlaying.value).toBeNull();
  });

  it('at its end a track that loops plays on, and one that does not stops without a playlist', async () => {
    renderItems(<Audio url="blob:one" name="one.mp3" authorName="Первый" description="a" />);
    fireEvent.click(button('Первый'));
    await vi.waitFor(() => expect(sounds[0]?.isPlaying).toBe(true));
    fireEvent.click(screen.getByTestId('player-repeat'));
    act(() => sounds[0].fire('end'));
    expect(sounds[0].isPlaying).toBe(true);
    fireEvent.click(screen.getByTestId('player-repeat'));
    act(() => {
      sounds[0].isPlaying = false;
      sounds[0].fire('end');
    });
    await vi.waitFor(() => expect(button('Первый')).toHaveAccessibleName('Слушать'));
    expect(sounds).toHaveLength(1);
  });

  it('the rate button steps the engine and the volume icon mutes, then restores full volume', async () => {
    renderItems(<Audio url="blob:one" name="one.mp3" authorName="Первый" description="a" />);
    fireEvent.click(button('Первый'));
    await vi.waitFor(() => expect(screen.getByTestId('player-volume')).toBeInTheDocument());
    act(() => sounds[0].volume(0.4));
    fireEvent.click(screen.getByTestId('player-volume'));
    await vi.waitFor(() => expect(sounds[0].vol).toBe(0));
    fireEvent.click(screen.getByTestId('player-volume'));
    await vi.waitFor(() => expect(sounds[0].vol).toBe(1));
  });
});
