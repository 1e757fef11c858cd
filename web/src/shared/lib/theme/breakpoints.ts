/** Breakpoints of the component queries, the same for width and height. */
export const breakpoints = { sm: 680, md: 800, lg: 1024, xl: 1400 } as const;
export type Breakpoint = keyof typeof breakpoints;

/** Breakpoints of the style sheets. */
export const styleBreakpoints = { min: 455, sm: 680, md: 800, lg: 1024, xl: 1400 } as const;
export type StyleBreakpoint = keyof typeof styleBreakpoints;

// Media-query texts for the style breakpoints ("to" and "from" inclusive, "from-to" ends 1 px before the second).
export const media = {
  widthTo: (bp: StyleBreakpoint) => `(max-width: ${styleBreakpoints[bp]}px)`,
  widthFrom: (bp: StyleBreakpoint) => `(min-width: ${styleBreakpoints[bp]}px)`,
  widthFromTo: (from: StyleBreakpoint, to: StyleBreakpoint) =>
    `(min-width: ${styleBreakpoints[from]}px) and (max-width: ${styleBreakpoints[to] - 1}px)`,
  heightTo: (bp: StyleBreakpoint) => `(max-height: ${styleBreakpoints[bp]}px)`,
  heightFrom: (bp: StyleBreakpoint) => `(min-height: ${styleBreakpoints[bp]}px)`,
  heightFromTo: (from: StyleBreakpoint, to: StyleBreakpoint) =>
    `(min-height: ${styleBreakpoints[from]}px) and (max-height: ${styleBreakpoints[to] - 1}px)`,
};
