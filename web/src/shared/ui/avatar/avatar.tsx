import { AnimatePresence, motion } from '@/shared/lib/motion';
import cn from 'classnames';
import { memo, useEffect, useState, type ReactNode } from 'react';
import { animationVariants } from '../animation';
import LoadingIndicator from '../loading-indicator';
import { avatarGradient, avatarInitials } from './colors';
import { statusDotColor } from './statuses';
import { useFetchMediaContent } from '@/shared/hooks/use-fetch-media-content';
import { holdShown, isMediaHeld, knownSrc } from '@/shared/hooks/use-fetch-media-content/held';
import { useImgSrc } from '@/shared/hooks/use-img-src';
import styles from './avatar.module.css';

export type AvatarProps = {
  img?: string | null;
  name?: string | null;
  size?: number;
  circle?: boolean;
  photoIcon?: boolean;
  networkStatus?: string | null;
  employeeStatuses?: string | null;
  loading?: boolean;
  clickAvatar?: () => void;
  opacity?: number;
  className?: string;
};

function CameraPicture({ size }: { size: number }) {
  return (
    <svg width={size * 0.5} height={size * 0.5} viewBox="0 0 40 40" aria-hidden="true">
      <circle cx="20" cy="20" r="20" fill="#FFFFFF" />
      <path d="M12 16.5a2 2 0 0 1 2-2h2.5l1.5-2h4l1.5 2H26a2 2 0 0 1 2 2v8.5a2 2 0 0 1-2 2H14a2 2 0 0 1-2-2z" fill="#7B57C8" />
      <circle cx="20" cy="20.5" r="3.3" fill="#FFFFFF" />
      <circle cx="20" cy="20.5" r="1.8" fill="#7B57C8" />
    </svg>
  );
}

function PersonOutline({ size }: { size: number }) {
  return (
    <svg width={size * 0.55} height={size * 0.55} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" aria-hidden="true">
      <circle cx="12" cy="8" r="4" />
      <path d="M4.5 20.5c.8-4 3.8-6.3 7.5-6.3s6.7 2.3 7.5 6.3" />
    </svg>
  );
}

// Pictures that have loaded once: another avatar of the same address (the same person on many
// cards) shows it at once, without the spinner a new page of cards would otherwise start on each.
const loadedPictures = new Set<string>();
const LOADED_KEPT = 500;

function rememberLoaded(src: string) {
  loadedPictures.delete(src);
  loadedPictures.add(src);
  if (loadedPictures.size > LOADED_KEPT) loadedPictures.delete(loadedPictures.values().next().value!);
}

// One rule per shared picture: the clips that draw it share one style instead of each parsing an
// inline one. Only object addresses (nothing to escape), and a bounded number of them.
const pictureRules = new Map<string, string>();
const PICTURE_RULES_KEPT = 500;
let pictureSheet: CSSStyleSheet | null = null;

function pictureClass(src: string): string | null {
  const known = pictureRules.get(src);
  if (known) return known;
  if (pictureRules.size >= PICTURE_RULES_KEPT || !/^blob:[\w:/.-]+$/.test(src) || typeof document === 'undefined') return null;
  if (!pictureSheet) {
    const el = document.createElement('style');
    document.head.appendChild(el);
    pictureSheet = el.sheet;
  }
  if (!pictureSheet) return null;
  const name = `avatar-picture-${pictureRules.size}`;
  pictureSheet.insertRule(`.${name}{background-image:url("${src}")}`, pictureSheet.cssRules.length);
  pictureRules.set(src, name);
  return name;
}

const PICTURE_PENDING = cn(styles.picture, styles.pending);

type Presence = 'first' | 'later' | null;

/**
 * Whether the status dot came with the first render (shown at once) or later (fades in); kept once
 * set, so that a dot going away still fades out.
 */
function usePresence({ networkStatus, employeeStatuses }: AvatarProps): Presence {
  const [presence, setPresence] = useState<Presence>(() => (statusDotColor(networkStatus, employeeStatuses) ? 'first' : null));
  if (!presence && statusDotColor(networkStatus, employeeStatuses)) {
    setPresence('later');
    return 'later';
  }
  return presence;
}

// The common sizes draw through classes: a page of bubbles keeps no style object or inline style per avatar.
const SIZE_CLASSES: Record<number, string | undefined> = { 52: styles.size52, 80: styles.size80 };

// the frame's classes, joined once per combination: rows share the string instead of each joining its own
const frameClasses = new Map<string, string[]>();
function frameClass(size: number, circle: boolean, clickable: boolean, className = '') {
  let list = frameClasses.get(className);
  if (!list) frameClasses.set(className, (list = []));
  const sized = SIZE_CLASSES[size];
  const key = (circle ? 0 : 1) + (clickable ? 2 : 0) + (size > 160 ? 4 : 0) + (sized ? (size === 52 ? 8 : 16) : 0);
  return (list[key] ??= cn(styles.avatar, sized, { [styles.square]: !circle, [styles.clickable]: clickable, [styles.big]: size > 160 }, className));
}

const backdropClasses = new Map<string, Map<string | null, string>>();
function backdropClass(frame: string, rule: string | null, bare: boolean) {
  const at = bare ? `${frame} ` : frame;
  let byRule = backdropClasses.get(at);
  if (!byRule) backdropClasses.set(at, (byRule = new Map()));
  let classes = byRule.get(rule);
  if (classes === undefined) byRule.set(rule, (classes = cn(frame, styles.backdrop, rule, bare && styles.bare)));
  return classes;
}

/** A picture drawn by the frame itself: the class of its shared rule, or an inline background. */
type Backdrop = { rule: string | null; src: string; name: string | null | undefined };

/** The box of every avatar and its status dot, around what it draws inside. */
function frame(
  { size = 80, circle = true, networkStatus, employeeStatuses, clickAvatar, opacity = 1, className }: AvatarProps,
  presence: Presence,
  clip: ReactNode,
  picture: ReactNode,
  backdrop?: Backdrop,
) {
  const dot = statusDotColor(networkStatus, employeeStatuses);
  const dotSize = Math.min(24, size / 5);
  const ring = dotSize + 6;
  // on a round avatar the dot sits on the circle at its lower right, 2 px beyond it, not on the corner of its
  // box, where it would stand off the picture; the largest avatars place it by their own rule
  const inset = circle && size <= 160 ? size / 2 - (size / 2 + 2 - ring / 2) / Math.SQRT2 - ring / 2 : undefined;
  const sized = opacity === 1 && SIZE_CLASSES[size] !== undefined;
  const classes = frameClass(sized ? size : 0, circle, !!clickAvatar, className);
  // a picture with nothing over it places no child: it needs no layer of its own
  const look = backdrop ? backdropClass(classes, backdrop.rule, !presence) : classes;
  const drawn = backdrop && !backdrop.rule ? { backgroundImage: `url("${backdrop.src}")` } : undefined;
  return (
    <div
      className={look}
      style={sized ? drawn : { width: size, height: size, opacity, fontSize: size / 2, ...drawn }}
      // in the capture phase: the same order for bubbling handlers, and no native listener per avatar
      onClickCapture={clickAvatar}
      role={backdrop ? 'img' : undefined}
      aria-label={backdrop ? (backdrop.name ?? '') : undefined}
      data-testid="avatar"
    >
      {clip}
      {picture}
      {/* a dot already there when the avatar appears (every card of a new page) shows at once:
          only a status that changes fades, so a page of cards starts no animations. The fading
          machinery is mounted only from the first dot on: most avatars (every bubble's) never
          have one, and a page of them would each pay for it */}
      {presence && (
        <AnimatePresence initial={presence === 'later'}>
          {dot && (
            <motion.span
              className={styles.dot}
              style={{ width: ring, height: ring, background: dot, ...(inset !== undefined && { right: inset, bottom: inset }) }}
              {...animationVariants.visibleHidden}
              data-testid="avatar-status"
            />
          )}
        </AnimatePresence>
      )}
    </div>
  );
}

/**
 * A picture another view has loaded, drawn as the frame's own background: an <img> per avatar costs
 * a load and its events for every bubble of a page, for bytes already decoded, and a box inside the
 * frame is one more element per bubble.
 */
const backdropOf = (src: string, name: string | null | undefined): Backdrop => ({ rule: pictureClass(src), src, name });

function useAvatarBody(props: AvatarProps, { src, isLoading, error, shared = false }: { src: string; isLoading: boolean; error: unknown; shared?: boolean }) {
  const { img, name, size = 80, photoIcon, loading } = props;
  // the load state belongs to one address; a new address starts loading again
  const [loaded, setLoaded] = useState<{ src: string; ok: boolean } | null>(null);
  const state = loaded?.src === src ? (loaded.ok ? 'ready' : 'failed') : loadedPictures.has(src) ? 'ready' : 'loading';
  const pictureRef = useImgSrc(src);

  const hasPicture = !!img && !!src && !error && state !== 'failed';
  const waiting = loading || (!!img && !error && state !== 'failed' && (isLoading || state === 'loading'));
  const initials = avatarInitials(name);

  const presence = usePresence(props);
  if (shared && hasPicture && state === 'ready' && !loading) return frame(props, presence, null, null, backdropOf(src, name));
  // a shown picture is round by itself; the clip is only for what stands in for it
  const clip =
    !hasPicture || waiting ? (
      <div className={styles.clip} style={hasPicture || waiting ? undefined : { background: avatarGradient(name) }}>
        {!hasPicture &&
          !waiting &&
          (initials ? (
            <span className={styles.initials} data-testid="avatar-initials">
              {initials}
            </span>
          ) : photoIcon ? (
            <CameraPicture size={size} />
          ) : (
            <PersonOutline size={size} />
          ))}
        {waiting && (
          <div className={styles.spinner}>
            <LoadingIndicator size={Math.max(16, Math.min(40, size / 2.5))} />
          </div>
        )}
      </div>
    ) : null;
  const picture = img && src && !error && state !== 'failed' && (
    <img
      className={state !== 'ready' || loading ? PICTURE_PENDING : styles.picture}
      ref={pictureRef}
      alt={name ?? ''}
      draggable={false}
      onLoad={() => {
        rememberLoaded(src);
        if (state !== 'ready') setLoaded({ src, ok: true });
      }}
      onError={() => {
        loadedPictures.delete(src);
        setLoaded({ src, ok: false });
      }}
    />
  );
  return frame(props, presence, clip, picture || null);
}

function FetchedAvatar(props: AvatarProps) {
  const { img } = props;
  return useAvatarBody(props, useFetchMediaContent({ url: img ?? '', name: img ? `${img}.jpg` : undefined, fileType: 'img' }));
}

/** A held picture not drawn yet: through an <img> until it has loaded once. */
function LoadingHeldAvatar({ src, ...props }: AvatarProps & { src: string }) {
  return useAvatarBody(props, { src, isLoading: false, error: null, shared: true });
}

/** What an avatar decided for its address: shared bytes or a fetch of its own, and the status dot. */
type Mode = { img: string; held: boolean; src: string | null; presence: Presence };

const modeOf = (img: string, presence: Presence): Mode => {
  const held = isMediaHeld(img);
  return { img, held, src: held ? knownSrc(img) : '', presence };
};

/**
 * A picture whose bytes another view already shows (the same author on every bubble of a page) is
 * shared without a query of its own; the choice is made when the avatar shows a new address. The
 * common shared picture keeps one state and one hold, and draws its frame itself.
 */
function AvatarView(props: AvatarProps) {
  const img = props.img ?? '';
  const [kept, setMode] = useState<Mode>(() => modeOf(img, statusDotColor(props.networkStatus, props.employeeStatuses) ? 'first' : null));
  let mode = kept;
  if (mode.img !== img) setMode((mode = modeOf(img, mode.presence)));
  // a dot that comes after the first render fades in (see frame)
  if (!mode.presence && statusDotColor(props.networkStatus, props.employeeStatuses)) setMode((mode = { ...mode, presence: 'later' }));
  const { held } = mode;
  useEffect(() => {
    if (!held) return undefined;
    const hold = holdShown(img);
    const src = hold?.url ?? null;
    setMode((m) => (m.img !== img || m.src === src ? m : { ...m, src }));
    return hold?.release;
  }, [held, img]);
  // let go before this view could take its hold: it fetches as any view
  if (!held || mode.src === null) return <FetchedAvatar {...props} />;
  // loaded before: the common avatar of a long page keeps no load state of its own
  if (mode.src && img && !props.loading && loadedPictures.has(mode.src)) return frame(props, mode.presence, null, null, backdropOf(mode.src, props.name));
  return <LoadingHeldAvatar key={img} {...props} src={mode.src} />;
}

export const Avatar = memo(AvatarView);
