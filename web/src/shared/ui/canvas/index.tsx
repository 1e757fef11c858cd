import Draw from './draw';
import DrawControl from './draw-control';
import { useDraw } from './use-draw';

/** The annotation canvas: `Canvas.useDraw` holds the state, `Canvas.Draw` lies over the picture, `Canvas.DrawControl` is its toolbar. */
const Canvas = { useDraw, Draw, DrawControl };

export default Canvas;
export type { Tool, DrawResult, DrawCanvasProps, DrawControlProps, UseDrawOptions } from './use-draw';
export type { DrawProps } from './draw';
export type { PictureSize, Point } from './geometry';
export { cropOutputSize, containedSize } from './geometry';
