import type { SVGProps } from 'react';
import { baseIcons, type BaseIconsVariants } from './base-icons';
import styles from './icons.module.css';
import {
  ArrowAnimated,
  BroomAnimated,
  CallAnimated,
  Canvas,
  Countries,
  Devices,
  Document,
  NetworkIndicator,
  Picture,
  Player,
  Svg,
} from './families';

export type IconsProps = Omit<SVGProps<SVGSVGElement>, 'children'> & {
  variant: BaseIconsVariants;
  size?: number;
};

function Icons({ variant, size = 24, ...rest }: IconsProps) {
  const drawing = baseIcons[variant];
  if (!drawing) return null;
  const svg = (
    <Svg size={size} {...rest}>
      {drawing}
    </Svg>
  );
  return variant === 'videocam-pulse' ? <span className={styles.pulse}>{svg}</span> : svg;
}

Icons.Player = Player;
Icons.Document = Document;
Icons.Devices = Devices;
Icons.Countries = Countries;
Icons.Canvas = Canvas;
Icons.Picture = Picture;
Icons.NetworkIndicator = NetworkIndicator;
Icons.ArrowAnimated = ArrowAnimated;
Icons.BroomAnimated = BroomAnimated;
Icons.CallAnimated = CallAnimated;

export default Icons;
export { baseIconNames } from './base-icons';
