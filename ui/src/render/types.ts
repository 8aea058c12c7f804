// Values the compositor and its drawers share.
import type { BlurRegion } from "../model/elements/blur";
import type { Camera3DBlock } from "../model/elements/camera3d";
import type { Effect } from "../model/elements/effect";
import type { PopOut } from "../model/elements/popOut";
import type { Section } from "../model/elements/section";
import type { TextOverlay } from "../model/elements/textOverlay";
import type { WebcamSegment } from "../model/elements/webcamSegment";
import type { ZoomBlock } from "../model/elements/zoom";
import type { ProjectStyle } from "../model/style";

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

/** A rectangle in canvas pixels. */
export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Something drawImage takes together with its size in pixels. */
export interface SizedSource {
  source: CanvasImageSource;
  width: number;
  height: number;
}

/**
 * The recording's picture for one frame. `width` × `height` is the picture (after the recording's
 * and the project's crops); `srcX`, `srcY` are where it starts inside `source` (0 when absent).
 */
export interface PictureSource extends SizedSource {
  srcX?: number;
  srcY?: number;
}

/** The webcam take's frame at this time, when it covers the time and the frame is ready. */
export type WebcamFrame = SizedSource;

/** An imported video's current frame, as the media lookup answers it by file name. */
export type MediaFrame = SizedSource;

export type { StickerMedia } from "../model/stickerMedia";

/** What the compositor reads of the recording's meta (the page's meta record has more). */
export interface ComposeMeta {
  id: string;
  videoFile: string;
  width: number;
  height: number;
  fps: number;
  durationMs: number;
  firstFrameOffsetMs: number;
}

/** The project as one frame draws it: normalised element lists, the style, the meta and the drawing track. */
export interface ComposeInput {
  meta: ComposeMeta;
  track: PointerTrack;
  trimStart: number;
  trimEnd: number;
  zooms: readonly ZoomBlock[];
  blurs: readonly BlurRegion[];
  cams: readonly Camera3DBlock[];
  webcamSegs: readonly WebcamSegment[];
  pops: readonly PopOut[];
  fx: readonly Effect[];
  texts: readonly TextOverlay[];
  inserts: readonly Section[];
  style: ProjectStyle;
}

/** Where a frame's parts landed, in canvas pixels (crop in picture pixels), for the preview's handles. */
export interface FrameLayout {
  card: Rect;
  /** The webcam bubble, unrotated; null when none was drawn. */
  bubble: Rect | null;
  /** Pop-out id → where its card landed. */
  pops: Map<string, Rect>;
  /** Text overlay id → the rectangle its drawer answered. */
  texts: Map<string, Rect>;
  /** Effect id → what its drawer recorded. */
  fx: Map<string, unknown>;
  crop: CropRect;
}

export function newFrameLayout(): FrameLayout {
  return {
    card: { x: 0, y: 0, w: 0, h: 0 },
    bubble: null,
    pops: new Map(),
    texts: new Map(),
    fx: new Map(),
    crop: { sx: 0, sy: 0, sw: 1, sh: 1 },
  };
}

/** One frame's inputs: output size, picture, project, pointer track and recording time t (seconds). */
export interface FrameInput {
  W: number;
  H: number;
  picture: PictureSource;
  project: ComposeInput;
  track: PointerTrack;
  t: number;
  /** Absent: no webcam layer is drawn, whatever the style says. */
  webcam?: WebcamFrame;
  /** Absent (the export): nothing is recorded. */
  layout?: FrameLayout;
}
