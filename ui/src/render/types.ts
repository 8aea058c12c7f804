// Values the compositor and its drawers share.

export interface PointerClick {
  /** Video seconds. */
  t: number;
  /** Picture pixels. */
  x: number;
  y: number;
  /** 0 left, 1 right, 2 middle. */
  button: number;
}

export interface PointerKey {
  /** Video seconds. */
  t: number;
  /** Bits 1 Ctrl, 2 Alt, 4 Shift, 8 Win. */
  mods: number;
  key: string;
}

/**
 * The studio's pointer track: video seconds and picture pixels, columnar because every frame
 * looks the pointer up many times. Immutable once built; the three sample arrays have one length.
 */
export interface PointerTrack {
  t: Float64Array;
  x: Float64Array;
  y: Float64Array;
  /** Held-button bits: 1 left, 2 right, 4 middle. */
  buttons: Uint8Array;
  clicks: readonly PointerClick[];
  keys: readonly PointerKey[];
}

export interface PointerSample {
  x: number;
  y: number;
  buttons: number;
}

/** The zoom camera at one instant; the aim is a fraction of the picture's free travel. */
export interface ZoomCamera {
  scale: number;
  cx: number;
  cy: number;
}

/** The part of the picture the card shows, in picture pixels. */
export interface CropRect {
  sx: number;
  sy: number;
  sw: number;
  sh: number;
}

/** The 2D contexts frames are drawn on: the preview's canvas and the export's offscreen one. */
export type Ctx2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
