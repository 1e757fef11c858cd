import { motion } from '@/shared/lib/motion';
import type { ReactNode, SVGProps } from 'react';
import cn from 'classnames';
import { baseIcons } from './base-icons';
import styles from './icons.module.css';

type SvgProps = Omit<SVGProps<SVGSVGElement>, 'children'> & { size?: number };

export function Svg({ size = 24, className, children, viewBox = '0 0 24 24', ...rest }: SvgProps & { children: ReactNode }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox={viewBox}
      fill="none"
      stroke="currentColor"
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      className={cn(styles.icon, className)}
      {...rest}
    >
      {children}
    </svg>
  );
}

const ACTIVE = '#7B57C8';
const INACTIVE = '#A5ABD7';

// ---- player -------------------------------------------------------------

const playerIcons = {
  play: <path d="M8 5.5v13l10.5-6.5z" fill="currentColor" />,
  pause: (
    <g fill="currentColor" stroke="none">
      <rect x="6.5" y="5" width="4" height="14" rx="1.2" />
      <rect x="13.5" y="5" width="4" height="14" rx="1.2" />
    </g>
  ),
  'play-outline': (
    <>
      <circle cx="12" cy="12" r="9.5" />
      <path d="M10 8.2v7.6l6-3.8z" fill="currentColor" />
    </>
  ),
  'pause-outline': (
    <>
      <circle cx="12" cy="12" r="9.5" />
      <path d="M9.8 8.5v7M14.2 8.5v7" strokeWidth="2.2" />
    </>
  ),
  stop: <rect x="6" y="6" width="12" height="12" rx="2" fill="currentColor" />,
  prev: <path d="M6.5 5.5v13M18.5 5.5v13L9 12z" fill="currentColor" />,
  next: <path d="M17.5 5.5v13M5.5 5.5v13L15 12z" fill="currentColor" />,
  repeat: <path d="M17 3l3 3-3 3M4 11V9.5A3.5 3.5 0 0 1 7.5 6H20M7 21l-3-3 3-3M20 13v1.5a3.5 3.5 0 0 1-3.5 3.5H4" />,
  'list-repeat': <path d="M4 6h10M4 11h10M4 16h6M16 14.5a3.5 3.5 0 1 0 3.2-2M19.8 9.5v3h-3" />,
  'list-visible': <path d="M4 6.5h16M4 12h16M4 17.5h10" />,
  random: <path d="M16 4h4v4M4 20L20 4M20 16v4h-4M15 15l5 5M4 4l5 5" />,
  mute: baseIcons.mute,
  unmute: baseIcons.unmute,
  full: baseIcons['full-screen'],
  'no-full': baseIcons['not-full-screen'],
} satisfies Record<string, ReactNode>;
export type PlayerIconsVariants = keyof typeof playerIcons;

export function Player({ variant, size = 24, active = true, ...rest }: SvgProps & { variant: PlayerIconsVariants; active?: boolean }) {
  const drawing = playerIcons[variant];
  if (!drawing) return null;
  return (
    <Svg size={size} color={active ? ACTIVE : INACTIVE} {...rest}>
      {drawing}
    </Svg>
  );
}

// ---- documents ----------------------------------------------------------

const documentKinds = {
  pptx: { color: '#E8663D', letter: 'P' },
  doc: { color: '#3B7BE8', letter: 'W' },
  xls: { color: '#21A366', letter: 'X' },
} as const;
export type DocumentIconsVariants = keyof typeof documentKinds | (string & {});

export function Document({ variant, size = 26, ...rest }: SvgProps & { variant?: DocumentIconsVariants }) {
  const kind = documentKinds[(variant ?? '').toLowerCase() as keyof typeof documentKinds];
  const sheet = 'M6 2.5h9l5 5V20a1.5 1.5 0 0 1-1.5 1.5h-12A1.5 1.5 0 0 1 5 20V4a1.5 1.5 0 0 1 1-1.5z';
  if (!kind) {
    return (
      <Svg size={size} viewBox="0 0 24 24" color="var(--text-action)" {...rest}>
        <path d={sheet} />
        <path d="M15 2.5V7.5h5M8.5 12h7M8.5 15.5h7M8.5 19h4" />
      </Svg>
    );
  }
  return (
    <Svg size={size} viewBox="0 0 24 24" stroke="none" {...rest}>
      <path d={sheet} fill={kind.color} />
      <path d="M15 2.5V7.5h5z" fill="#FFFFFF" opacity="0.45" />
      <text x="12.5" y="17.5" textAnchor="middle" fontSize="8.5" fontWeight="700" fill="#FFFFFF" fontFamily="inherit">
        {kind.letter}
      </text>
    </Svg>
  );
}

// ---- devices ------------------------------------------------------------

const deviceIcons = {
  phone: baseIcons.phone,
  desktop: (
    <>
      <rect x="2.5" y="4" width="19" height="12.5" rx="2" />
      <path d="M8.5 20.5h7M12 16.5v4" />
    </>
  ),
  unknown: (
    <>
      <circle cx="12" cy="12" r="9" />
      <path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.6v.6M12 17v.1" />
    </>
  ),
} satisfies Record<string, ReactNode>;
export type DevicesIconsVariants = keyof typeof deviceIcons;

export function Devices({ variant, size = 24, ...rest }: SvgProps & { variant: DevicesIconsVariants }) {
  return (
    <Svg size={size} color="var(--text-action)" {...rest}>
      {deviceIcons[variant] ?? deviceIcons.unknown}
    </Svg>
  );
}

// ---- country flags ------------------------------------------------------

const stripes = (colors: string[]) =>
  colors.map((c, i) => <rect key={i} x="0" y={(i * 18) / colors.length} width="24" height={18 / colors.length} fill={c} />);

const flags = {
  russia: stripes(['#FFFFFF', '#0039A6', '#D52B1E']),
  armenia: stripes(['#D90012', '#0033A0', '#F2A800']),
  belarus: (
    <>
      <rect width="24" height="12" fill="#C8313E" />
      <rect y="12" width="24" height="6" fill="#4AA657" />
      <rect width="4" height="18" fill="#FFFFFF" />
      <path d="M2 1l1.2 2L2 5 .8 3zM2 7l1.2 2L2 11 .8 9zM2 13l1.2 2L2 17 .8 15z" fill="#C8313E" />
    </>
  ),
  kazakhstan: (
    <>
      <rect width="24" height="18" fill="#00AFCA" />
      <circle cx="12" cy="8" r="3.2" fill="#FEC50C" />
      <path d="M7.5 13.5q4.5 2.5 9 0" stroke="#FEC50C" strokeWidth="1" fill="none" />
      <rect x="1.5" y="2" width="1.2" height="14" fill="#FEC50C" />
    </>
  ),
  kyrgyzstan: (
    <>
      <rect width="24" height="18" fill="#E8112D" />
      <circle cx="12" cy="9" r="4.5" fill="#FFEF00" />
      <circle cx="12" cy="9" r="2.6" fill="#E8112D" />
      <path d="M9.8 9h4.4M12 6.8v4.4" stroke="#FFEF00" strokeWidth="0.7" />
    </>
  ),
  uzbekistan: (
    <>
      {stripes(['#0099B5', '#FFFFFF', '#1EB53A'])}
      <rect y="5.7" width="24" height="0.6" fill="#CE1126" />
      <rect y="11.7" width="24" height="0.6" fill="#CE1126" />
      <circle cx="4" cy="3" r="1.8" fill="#FFFFFF" />
      <circle cx="4.7" cy="3" r="1.6" fill="#0099B5" />
    </>
  ),
} satisfies Record<string, ReactNode>;
export type CountriesIconsVariants = keyof typeof flags;

export function Countries({ variant, size = 24, ...rest }: SvgProps & { variant: CountriesIconsVariants }) {
  const flag = flags[variant];
  if (!flag) return null;
  return (
    <svg width={size} height={(size * 18) / 24} viewBox="0 0 24 18" aria-hidden="true" className={styles.icon} {...rest}>
      <clipPath id={`flag-${variant}`}>
        <rect width="24" height="18" rx="3" />
      </clipPath>
      <g clipPath={`url(#flag-${variant})`}>{flag}</g>
      <rect x="0.25" y="0.25" width="23.5" height="17.5" rx="2.75" fill="none" stroke="rgba(0,0,0,0.12)" strokeWidth="0.5" />
    </svg>
  );
}

// ---- annotation canvas tools --------------------------------------------

const canvasIcons = {
  color: (
    <>
      <path d="M12 3a9 9 0 1 0 0 18c1.2 0 1.8-.8 1.8-1.7 0-1.2-1-1.6-1-2.6 0-1 .8-1.7 1.8-1.7H17a4 4 0 0 0 4-4C21 6.6 17 3 12 3z" />
      <circle cx="7.5" cy="11.5" r="1.2" fill="currentColor" stroke="none" />
      <circle cx="10" cy="7.5" r="1.2" fill="currentColor" stroke="none" />
      <circle cx="14.5" cy="7.5" r="1.2" fill="currentColor" stroke="none" />
    </>
  ),
  pencil: <path d="M4 20l1-4L16 5a2.1 2.1 0 0 1 3 3L8 19zM14 7l3 3" />,
  arrow: <path d="M5 19L19 5M10 5h9v9" />,
  rect: <rect x="4" y="6" width="16" height="12" rx="1.5" />,
  circle: <circle cx="12" cy="12" r="8" />,
  undo: <path d="M9 14L4 9l5-5M4 9h10.5a5.5 5.5 0 0 1 0 11H11" />,
  redo: <path d="M15 14l5-5-5-5M20 9H9.5a5.5 5.5 0 0 0 0 11H13" />,
} satisfies Record<string, ReactNode>;
export type CanvasIconsVariants = keyof typeof canvasIcons;

export function Canvas({ variant, size = 24, active = false, ...rest }: SvgProps & { variant: CanvasIconsVariants; active?: boolean }) {
  const drawing = canvasIcons[variant];
  if (!drawing) return null;
  return (
    // the resting look takes the colour of the control it stands in: the drawing bar is white in both themes
    <Svg size={size} color={active ? 'var(--text-action)' : undefined} {...rest}>
      {drawing}
    </Svg>
  );
}

// ---- illustrations ------------------------------------------------------

const pictures = {
  music: (
    <>
      <circle cx="60" cy="60" r="56" fill="var(--bg-primary)" />
      <circle cx="60" cy="60" r="40" fill="var(--control-primary)" opacity="0.14" />
      <path d="M50 80V40l30-7v38" stroke="var(--control-primary)" strokeWidth="5" fill="none" strokeLinejoin="round" />
      <circle cx="43" cy="80" r="8" fill="var(--control-primary)" />
      <circle cx="73" cy="72" r="8" fill="var(--control-primary)" />
    </>
  ),
  'auth-ad': (
    <>
      <circle cx="60" cy="60" r="56" fill="var(--bg-primary)" />
      <rect x="18" y="30" width="58" height="36" rx="12" fill="var(--control-primary)" />
      <path d="M30 66l-6 12 16-12z" fill="var(--control-primary)" />
      <rect x="28" y="42" width="38" height="4" rx="2" fill="#FFFFFF" />
      <rect x="28" y="51" width="24" height="4" rx="2" fill="#FFFFFF" opacity="0.8" />
      <rect x="48" y="58" width="54" height="32" rx="12" fill="var(--bg-secondary)" stroke="var(--control-primary)" strokeWidth="2" />
      <path d="M92 90l6 10-14-10z" fill="var(--bg-secondary)" stroke="var(--control-primary)" strokeWidth="2" strokeLinejoin="round" />
      <circle cx="63" cy="74" r="3" fill="var(--control-primary)" />
      <circle cx="75" cy="74" r="3" fill="var(--control-primary)" />
      <circle cx="87" cy="74" r="3" fill="var(--control-primary)" />
    </>
  ),
  'not-found': (
    <>
      <circle cx="60" cy="60" r="56" fill="var(--bg-primary)" />
      <circle cx="53" cy="53" r="24" fill="var(--bg-secondary)" stroke="var(--control-primary)" strokeWidth="6" />
      <path d="M71 71l20 20" stroke="var(--control-primary)" strokeWidth="8" strokeLinecap="round" />
      <path d="M45 47l16 12M61 47L45 59" stroke="var(--text-inactive)" strokeWidth="4" strokeLinecap="round" />
    </>
  ),
} satisfies Record<string, ReactNode>;
export type PictureIconsVariants = keyof typeof pictures;

export function Picture({ variant, size = 120, text }: { variant: PictureIconsVariants; size?: number; text?: ReactNode }) {
  const drawing = pictures[variant];
  if (!drawing) return null;
  return (
    <div className={styles.picture}>
      <svg width={size} height={size} viewBox="0 0 120 120" aria-hidden="true" className={styles.icon}>
        {drawing}
      </svg>
      {variant === 'not-found' && text ? <div className={styles.caption}>{text}</div> : null}
    </div>
  );
}

// ---- network indicator --------------------------------------------------

export function NetworkIndicator({ size = 24 }: { size?: number; speed?: unknown; online?: unknown }) {
  return (
    <Svg size={size} color="var(--text-negative)">
      <path d="M2 8.5a15 15 0 0 1 20 0M5 12a10.5 10.5 0 0 1 14 0M8.5 15.5a5.5 5.5 0 0 1 7 0" />
      <circle cx="12" cy="19" r="1.3" fill="currentColor" stroke="none" />
      <path d="M3.5 3.5l17 17" />
    </Svg>
  );
}

// ---- animated -----------------------------------------------------------

export function ArrowAnimated({
  variant = 'rotate',
  initialDeg = 0,
  animateDeg = 90,
  activeAnimate = false,
}: {
  variant?: 'rotate';
  initialDeg?: number;
  animateDeg?: number;
  activeAnimate?: boolean;
}) {
  if (variant !== 'rotate') return null;
  return (
    <motion.svg
      width={8}
      height={12}
      viewBox="0 0 8 12"
      fill="none"
      aria-hidden="true"
      className={styles.icon}
      initial={false}
      animate={{ rotate: activeAnimate ? animateDeg : initialDeg }}
      transition={{ duration: 0.2 }}
    >
      <path d="M1.5 1.5L6 6l-4.5 4.5" stroke="var(--text-primary)" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" />
    </motion.svg>
  );
}

/** The broom in its button's text colour: white on a filled button, the accent on a plain one. */
export function BroomAnimated({ activeAnimate = false }: { activeAnimate?: boolean }) {
  return (
    <Svg size={24}>
      <g className={activeAnimate ? styles.broom : undefined}>
        <path d="M14 3l-3.5 9" />
        <path d="M7 12h7.5l2 9H5z" fill="currentColor" fillOpacity="0.18" />
        <path d="M8.5 16.5L8 21M11 16.5V21M13.5 16.5l.5 4.5" />
      </g>
    </Svg>
  );
}

export function CallAnimated({ size = 30, activeAnimate = false }: { size?: number; activeAnimate?: boolean }) {
  return (
    <span className={cn(styles.callBox, { [styles.blink]: activeAnimate })} style={{ width: size, height: size }}>
      <Svg size={size}>
        <g transform="translate(0 2) scale(0.85)">{baseIcons.call}</g>
        <path className={styles.arc} d="M15 6.5a3.5 3.5 0 0 1 3 3" stroke="#29CC39" />
        <path className={cn(styles.arc, styles.arcOuter)} d="M15 3a7 7 0 0 1 6.5 6.5" stroke="#29CC39" />
      </Svg>
    </span>
  );
}
