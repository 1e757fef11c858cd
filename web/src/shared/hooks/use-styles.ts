type StyleModule = Readonly<Record<string, string>>;

/** The module's class for `base`, then the class of every flagged name; names the module lacks stay as they are. */
export function useStyles(styles: StyleModule, base: string, flags: Record<string, unknown> = {}): string {
  const pick = (name: string) => styles[name] ?? name;
  const classes = [pick(base)];
  for (const [name, on] of Object.entries(flags)) if (on) classes.push(pick(name));
  return classes.join(' ');
}

export default useStyles;
