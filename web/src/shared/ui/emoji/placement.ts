export const PICKER_WIDTH = 300;
export const PICKER_HEIGHT = 400;
/** the least room kept between the picker and the window's edge */
export const PICKER_EDGE = 8;
/** the room between the picker and its button */
const GAP = 8;

export type PickerPlacement = { top: number; left: number; width: number; height: number };

/**
 * Where the picker opens for a button at `button`: above it with their right edges together, shrunk and
 * moved so that the whole of it is inside the window however small that is.
 */
export function placePicker(
  button: { top: number; right: number; bottom: number },
  viewport: { width: number; height: number },
): PickerPlacement {
  const width = Math.max(0, Math.min(PICKER_WIDTH, viewport.width - 2 * PICKER_EDGE));
  const height = Math.max(0, Math.min(PICKER_HEIGHT, viewport.height - 2 * PICKER_EDGE));
  const clamp = (v: number, low: number, high: number) => Math.max(low, Math.min(v, high));
  const left = clamp(button.right - width, PICKER_EDGE, viewport.width - PICKER_EDGE - width);
  // too little room above: below the button if it fits there, else as high as the window allows
  let top = button.top - GAP - height;
  if (top < PICKER_EDGE) top = button.bottom + GAP + height <= viewport.height - PICKER_EDGE ? button.bottom + GAP : PICKER_EDGE;
  return { top, left, width, height };
}
