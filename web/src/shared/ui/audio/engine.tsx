import { useEffect, useRef, type ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import { AudioPlayerProvider, useAudioPlayerContext } from 'react-use-audio-player';
import { axiosClient, type PagedEnvelope, type ResponseRecord } from '@/shared/lib/axios-client';
import { hostIsRunning, HostEvents, invokeModule } from '@/shared/lib/host';
import { useFetchMediaContent } from '@/shared/hooks/use-fetch-media-content';
import { audioStore } from './store';
import { neighbour, timeTexts } from './lib';
import type { AudioForPlayer, AudioListItem } from './types';

const PLAYLIST_PAGE = 1000;
export const UNKNOWN_DESCRIPTION = 'неисвестно';

/** The page's one sound engine: every item, bar and dialog sees the same playing state. */
export const useSoundEngine = useAudioPlayerContext;

const state = () => audioStore.getState();

// the way the user last moved through the playlist: a track that fails is passed over in that direction
let lastStep: 1 | -1 = 1;

/** Makes a track current; the engine loads it when its playable address changes. */
export function playTrack(track: AudioForPlayer, kind: 'audios' | 'voices', fromPlaylist = false) {
  if (!fromPlaylist) lastStep = 1;
  state().failed.set(state().failed.value.filter((u) => u !== track.apiUrl));
  state().type.set(kind);
  state().currentlyPlaying.set(track);
}

/** A track chosen before its bytes were there plays as soon as they are. */
export function useLateSource(url: string, src: string | null | undefined) {
  useEffect(() => {
    const track = state().currentlyPlaying.value;
    if (src && track && track.apiUrl === url && !track.src) state().currentlyPlaying.set({ ...track, src });
  }, [src]);
}

/** Clears the current track (which hides the bar). */
export function clearTrack() {
  state().pending.clear();
  state().currentlyPlaying.clear();
  state().type.clear();
}

/**
 * Moves to the playlist entry after (1) or before (-1) the current one, passing over tracks that already failed in
 * this page. Gives false when there is none; the entry becomes current once its bytes are there.
 */
export function playNeighbour(step: 1 | -1): boolean {
  const s = state();
  const list = s.list.value;
  const failed = s.failed.value;
  let at = s.currentlyPlaying.value?.searchId;
  lastStep = step;
  for (let tries = 0; tries < list.length; tries++) {
    const entry = neighbour(list, at, step, s.repeatList.value);
    if (!entry) return false;
    if (!failed.includes(entry.url)) {
      s.pending.set(entry);
      return true;
    }
    if (entry.id === at) return false;
    at = entry.id;
  }
  return false;
}

/** Fetches a playlist entry's bytes and keeps its address alive while it is the current track. */
function EntrySource({ entry }: { entry: AudioListItem }) {
  const { src, error } = useFetchMediaContent({ url: entry.url, name: entry.name, fileType: 'audio' });
  const isPending = audioStore.use.pending().value === entry;
  useEffect(() => {
    if (!isPending) return;
    if (src) {
      state().pending.clear();
      playTrack(
        { chatId: entry.chat_id, searchId: entry.id, id: entry.url, apiUrl: entry.url, src, name: entry.name, authorName: entry.name, description: UNKNOWN_DESCRIPTION },
        'audios',
        true,
      );
    } else if (error) {
      state().pending.clear();
      state().failed.set([...state().failed.value, entry.url]);
    }
  }, [src, error, isPending, entry]);
  return null;
}

/** Keeps the fetched address of every entry that is pending or current mounted, so it stays valid. */
function EntrySources() {
  const pending = audioStore.use.pending().value;
  const current = audioStore.use.currentlyPlaying().value;
  const held = useRef<AudioListItem[]>([]);
  const keep = held.current.filter((e) => e === pending || (current && e.url === current.apiUrl && e.id === current.searchId));
  if (pending && !keep.includes(pending)) keep.push(pending);
  held.current = keep;
  return (
    <>
      {keep.map((e) => (
        <EntrySource key={`${e.id}:${e.url}`} entry={e} />
      ))}
    </>
  );
}

/** The chat's audios around the current track become the playlist. */
function Playlist() {
  const current = audioStore.use.currentlyPlaying().value;
  const chatId = current?.chatId;
  const audioId = current?.searchId;
  const hasChat = chatId !== undefined && chatId !== null && audioId !== undefined && audioId !== null;
  const position = useQuery({
    queryKey: ['get-audio-position', audioId, chatId],
    queryFn: () => axiosClient.get<PagedEnvelope<AudioListItem>>(`/api/v2/chats/${chatId}/audios/${audioId}`, { params: { per_page: PLAYLIST_PAGE } }),
    enabled: hasChat,
    select: (r: ResponseRecord<PagedEnvelope<AudioListItem>>) => r.data.meta.current_page,
  });
  const page = position.data;
  const audios = useQuery({
    queryKey: ['get-audios', chatId, page],
    queryFn: () => axiosClient.get<PagedEnvelope<AudioListItem>>(`/api/v2/chats/${chatId}/audios`, { params: { page, per_page: PLAYLIST_PAGE } }),
    enabled: hasChat && !!page,
    refetchOnWindowFocus: true,
    select: (r: ResponseRecord<PagedEnvelope<AudioListItem>>) => r.data.data,
  });
  const list = audios.data;
  useEffect(() => {
    if (!hasChat) state().list.set([]);
    else if (list) state().list.set([...list].reverse());
  }, [hasChat, list]);
  return null;
}

/** Loads each new current track, follows its position and moves on at its end or when it cannot be played. */
function Loader() {
  const engine = useAudioPlayerContext();
  const engineRef = useRef(engine);
  engineRef.current = engine;
  const current = audioStore.use.currentlyPlaying().value;
  const src = current?.src ?? '';
  const loadedSrc = useRef('');

  // the end and failure handlers see the engine's latest state
  const moveOn = useRef(() => {});
  moveOn.current = () => {
    if (!playNeighbour(1)) engineRef.current.stop();
  };

  useEffect(() => {
    if (!src) {
      if (loadedSrc.current) engine.stop();
      loadedSrc.current = '';
      return;
    }
    if (src === loadedSrc.current) return;
    loadedSrc.current = src;
    engine.load(src, {
      format: 'mp3',
      html5: true,
      autoplay: true,
      initialVolume: 1,
      initialRate: 1,
      loop: false,
      // the engine's own end: a track plays to its last sample
      onend: () => {
        if (!engineRef.current.player?.loop()) moveOn.current();
      },
    });
  }, [src]);

  // a source that cannot be decoded: its item shows the failure and the engine moves on
  const error = engine.error;
  useEffect(() => {
    if (!error || !src || engine.src !== src) return;
    const s = state();
    const apiUrl = s.currentlyPlaying.value?.apiUrl;
    if (apiUrl && !s.failed.value.includes(apiUrl)) s.failed.set([...s.failed.value, apiUrl]);
    if (!playNeighbour(lastStep)) {
      engine.cleanup();
      loadedSrc.current = '';
      clearTrack();
    }
  }, [error, src]);

  // the position, read per frame, written to the store only when the whole second changes
  const playing = engine.isPlaying;
  const duration = engine.duration;
  useEffect(() => {
    if (!playing) return;
    let frame = 0;
    let last = -1;
    const tick = () => {
      const sec = Math.ceil(engine.getPosition() || 0);
      if (sec !== last) {
        last = sec;
        const track = state().currentlyPlaying.value;
        if (track && track.src === src) state().currentlyPlaying.set({ ...track, currentSec: sec, ...timeTexts(sec, duration) });
      }
      frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [playing, duration, src]);

  return null;
}

/** Inside the host a close request of the main window ends the track, and the window hides as it always does. */
function CloseRequest() {
  const active = !!audioStore.use.currentlyPlaying().value;
  const engine = useAudioPlayerContext();
  const stopRef = useRef(engine.stop);
  stopRef.current = engine.stop;
  useEffect(() => {
    if (!active || !hostIsRunning()) return;
    let unlisten: (() => Promise<void>) | undefined;
    let live = true;
    HostEvents.listen(
      'host://close-requested',
      () => {
        stopRef.current();
        clearTrack();
        void invokeModule('Window', { cmd: 'manage', label: 'main', command: { type: 'hide' } }).catch(() => {});
      },
      'main',
    )
      .then((fn) => (live ? (unlisten = fn) : void fn()))
      .catch(() => {});
    return () => {
      live = false;
      void unlisten?.();
    };
  }, [active]);
  return null;
}

/** The one sound engine of the page; every audio item, bar and dialog sits below it. */
export function AudioEngine({ children }: { children?: ReactNode }) {
  return (
    <AudioPlayerProvider>
      <Loader />
      <Playlist />
      <EntrySources />
      <CloseRequest />
      {children}
    </AudioPlayerProvider>
  );
}
