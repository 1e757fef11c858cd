export type { TabBarItem, TabBarProps, TabBarWithLineProps } from './index';
