// Where one frame's parts go, worked out before anything is drawn: the webcam's state, the card
// and its pane, the zoom and push cameras and the privacy blurs in force.
import { smoothstep } from "../base/math";
import type { ProjectStyle } from "../model/style";
import type { WebcamStyle } from "../model/webcamStyle";
import { camera3DAt, type Camera3DState } from "./camera/camera3d";
import { motionBlurSamples, restingCamera, zoomCameraAt, zoomSourceRect } from "./camera/zoom";
import { blursInForce, privatePicture, type ActiveBlur } from "./composeBlur";
import { frameInsets, type Insets } from "./drawers/frame";
import {
  activeWebcamState,
  bubbleBehaviour,
  emptyWebcamState,
  lookMode,
  splitLayout,
  type BubbleBehaviour,
  type WebcamState,
} from "./drawers/webcam";
import type { RenderEnv } from "./env";
import type { CropRect, Ctx2D, FrameInput, PictureSource, Rect, ZoomCamera } from "./types";

/** The webcam's looks at this time and how far each is through its entrance or exit. */
export interface WebcamPlan {
  state: WebcamState;
  look: WebcamStyle | null;
  transitioning: boolean;
  morphing: boolean;
  /** The previous look while it fades out (not while morphing). */
  outgoing: WebcamStyle | null;
  eased: number;
  inAlpha: number;
  outAlpha: number;
}

export function webcamPlan(input: Pick<FrameInput, "project" | "t" | "webcam">): WebcamPlan {
  const state = input.webcam ? activeWebcamState(input.project, input.t) : emptyWebcamState();
  const transitioning = state.progress < 1 || state.out < 1;
  const morphing = transitioning && state.kind === "morph" && state.previous !== null && state.look !== null;
  const fadeIn = smoothstep(state.progress);
  return {
    state,
    look: state.look,
    transitioning,
    morphing,
    outgoing: transitioning && !morphing ? state.previous : null,
    eased: 1 - (1 - state.progress) ** 3,
    inAlpha: transitioning && !morphing ? fadeIn * smoothstep(state.out) : 1,
    outAlpha: 1 - fadeIn,
  };
}

export const isMode = (look: WebcamStyle | null, mode: "bubble" | "split" | "full"): look is WebcamStyle =>
  look !== null && lookMode(look) === mode;

export interface CardPlan {
  padded: Rect;
  /** The webcam's pane beside the card, when a split look is in force. */
  pane: Rect | null;
  insets: Insets;
  card: Rect;
  /** The card's corner radius in canvas pixels. */
  r: number;
}

/** Below this a 3D move's full-frame weight counts as none. */
const FULL_MIN = 0.001;

/**
 * The card fitted into the padded area, less a split pane and the frame's insets; a full-frame
 * 3D move grows it towards the whole canvas, without pane or frame.
 */
export function cardPlan(
  input: Pick<FrameInput, "W" | "H" | "picture" | "webcam">,
  S: ProjectStyle,
  cam: WebcamPlan,
  cam3d: Camera3DState | null,
): CardPlan {
  const { W, H, picture } = input;
  const minSide = Math.min(W, H);
  const pad = S.padding * minSide;
  const padded = { x: pad, y: pad, w: W - 2 * pad, h: H - 2 * pad };
  const { look, outgoing, state } = cam;
  const splitLook = isMode(look, "split") ? look : isMode(outgoing, "split") && state.progress < 0.5 ? outgoing : null;
  let pane: Rect | null = null;
  let box = padded;
  if (input.webcam && splitLook) {
    const split = splitLayout(splitLook, padded, minSide);
    pane = split.cam;
    box = split.screen;
  }
  const full = cam3d && cam3d.full > FULL_MIN ? Math.min(1, cam3d.full) : 0;
  const insets = full > 0 ? { top: 0, bottom: 0, left: 0, right: 0 } : frameInsets(S, W, H);
  const content = {
    x: box.x + insets.left,
    y: box.y + insets.top,
    w: Math.max(1, box.w - insets.left - insets.right),
    h: Math.max(1, box.h - insets.top - insets.bottom),
  };
  const fit = Math.min(content.w / picture.width, content.h / picture.height);
  let [w, h] = [picture.width * fit, picture.height * fit];
  const r = (S.radius * minSide) / 1080;
  if (full > 0) {
    const whole = Math.min(W / picture.width, H / picture.height);
    w += (picture.width * whole - w) * full;
    h += (picture.height * whole - h) * full;
    const card = { x: (W - w) / 2, y: (H - h) / 2, w, h };
    return { padded, pane: null, insets, card, r: r * (1 - full) };
  }
  const card = { x: content.x + (content.w - w) / 2, y: content.y + (content.h - h) / 2, w, h };
  return { padded, pane, insets, card, r };
}

export interface ZoomPlan {
  cam: ZoomCamera;
  crop: CropRect;
  push: ZoomCamera;
  samples: CropRect[] | null;
}

export function zoomPlan(input: Pick<FrameInput, "picture" | "project" | "track" | "t">, S: ProjectStyle): ZoomPlan {
  const { picture, project, track, t } = input;
  const [picW, picH] = [picture.width, picture.height];
  const crops = project.zooms.filter((z) => z.mode !== "push");
  const pushes = project.zooms.filter((z) => z.mode === "push");
  const cam = zoomCameraAt(crops, t, track, picW, picH);
  const crop = zoomSourceRect(cam, picW, picH);
  const push = pushes.length > 0 ? zoomCameraAt(pushes, t, track, picW, picH) : { ...restingCamera };
  const samples = motionBlurSamples(crops, t, track, picW, picH, S.zoomBlur, crop);
  return { cam, crop, push, samples };
}

/** The bubble's own motion on the card, when the current look is a bubble. */
export function bubblePlan(
  input: Pick<FrameInput, "track" | "t">,
  cam: WebcamPlan,
  zoom: ZoomPlan,
  card: Rect,
): BubbleBehaviour | null {
  if (!isMode(cam.look, "bubble")) return null;
  const scale = Math.max(zoom.cam.scale, zoom.push.scale);
  return bubbleBehaviour(cam.look, input.t, input.track, zoom.crop, card.w, card.h, scale, cam.state);
}

/**
 * Hears the name of each step of a frame as it ends, and the work canvas the step drew on when it
 * was not the frame's own (a canvas draws lazily: a clock has to flush the one drawn on).
 */
export type StepMarks = (step: string, drawnOn?: Ctx2D) => void;

const noMarks: StepMarks = () => {};

/** One frame's plan and what its layers share while it is drawn. */
export interface FrameWork {
  input: FrameInput;
  env: RenderEnv;
  S: ProjectStyle;
  minSide: number;
  cam: WebcamPlan;
  /** The 3D move in force, if any. */
  cam3d: Camera3DState | null;
  card: CardPlan;
  zoom: ZoomPlan;
  behaviour: BubbleBehaviour | null;
  blurs: ActiveBlur[];
  /** Cleared when a privacy blur could not be kept (a region covered opaque, a layer left out). */
  ok: boolean;
  /**
   * The picture for every layer that shows it besides the card's own: the raw picture, or while
   * a blur is in force its privacy-safe copy (made once, on first use); null when that copy
   * cannot be made, and the layer is left out.
   */
  shown(): PictureSource | null;
  /** Where the layers are drawn while it is not the frame itself (the 3D plane's surface). */
  drawingOn?: Ctx2D;
  mark(step: string): void;
}

export function frameWork(input: FrameInput, env: RenderEnv, marks: StepMarks = noMarks): FrameWork {
  const S = input.project.style;
  const cam = webcamPlan(input);
  const cam3d = camera3DAt(input.project.cams, input.t);
  const card = cardPlan(input, S, cam, cam3d);
  const zoom = zoomPlan(input, S);
  let safe: PictureSource | null | undefined;
  const work: FrameWork = {
    input,
    env,
    S,
    minSide: Math.min(input.W, input.H),
    cam,
    cam3d,
    card,
    zoom,
    behaviour: bubblePlan(input, cam, zoom, card.card),
    blurs: blursInForce(input.project.blurs, input.t),
    ok: true,
    mark: (step) => marks(step, work.drawingOn),
    shown() {
      if (work.blurs.length === 0) return input.picture;
      if (safe === undefined) {
        const made = privatePicture(input.picture, work.blurs, work.card.card.w / work.zoom.crop.sw, env);
        safe = made.picture;
        if (!made.ok) work.ok = false;
      }
      return safe;
    },
  };
  return work;
}
