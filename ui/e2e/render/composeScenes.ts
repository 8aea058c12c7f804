// The compositor in the browser with the page's own faces: the reference edit's frames, pictures
// that differ only inside a privacy blur, and fresh environments for determinism.
import "../../src/styles/fonts.css";
import { registerStandInFonts } from "../../src/media/fonts";
import { pageMedia } from "../../src/media/pageMedia";
import { normalizeBlurRegion, type BlurRegion } from "../../src/model/elements/blur";
import { normalizeCamera3DBlock } from "../../src/model/elements/camera3d";
import { normalizePopOut } from "../../src/model/elements/popOut";
import type { ZoomBlock } from "../../src/model/elements/zoom";
import { defaultStyle, type ProjectStyle } from "../../src/model/style";
import { defaultWebcamStyle, type WebcamStyle } from "../../src/model/webcamStyle";
import { emptyPointerTrack } from "../../src/render/camera/pointer";
import { composeFrame } from "../../src/render/compose";
import type { RenderEnv, Scratch } from "../../src/render/env";
import { framePlan } from "../../src/render/plan";
import type { ComposeInput, Ctx2D, FrameInput } from "../../src/render/types";
import {
  REFERENCE_H,
  REFERENCE_W,
  WEBCAM_H,
  WEBCAM_W,
  paintReferencePicture,
  paintReferenceWebcam,
  referenceComposeInput,
  referenceFrames,
} from "../../src/testing/reference";

export const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia };

function canvas(w: number, h: number): CanvasRenderingContext2D {
  const c = document.createElement("canvas");
  [c.width, c.height] = [w, h];
  return c.getContext("2d", { willReadFrequently: true })!;
}

/**
 * An environment of its own: work canvases and caches start empty, as on a page that has drawn
 * nothing yet. `noScratch` makes every work canvas unavailable.
 */
export function freshEnv(noScratch = false): RenderEnv {
  const held = new Map<string, Scratch>();
  const caches = new Map<string, Map<string, unknown>>();
  return {
    ...env,
    scratch(name, w, h) {
      if (noScratch) return null;
      const known = held.get(name);
      if (!known) {
        const ctx = canvas(w, h);
        const made = { canvas: ctx.canvas, ctx, fresh: true };
        held.set(name, { ...made, fresh: false });
        return made;
      }
      if (known.canvas.width < w) known.canvas.width = w;
      if (known.canvas.height < h) known.canvas.height = h;
      return known;
    },
    cache<V>(name: string) {
      if (!caches.has(name)) caches.set(name, new Map());
      return caches.get(name) as Map<string, V>;
    },
  };
}

// ---- The reference edit

const SAMPLE = "Hello from Pelko Ship it in minutes Recorded and edited Dashboard Save 0123";

/** Registers the stand-ins and loads every face the reference frames write with. */
export async function loadReferenceFaces(): Promise<void> {
  registerStandInFonts();
  const specs = new Set<string>();
  for (const { t } of referenceFrames) for (const f of framePlan(referenceFrame(t, 960, 540).input).fonts) specs.add(f);
  await Promise.all([...specs].map((s) => document.fonts.load(s, SAMPLE)));
  await document.fonts.ready;
}

let project: ComposeInput | null = null;
const referencePicture = canvas(REFERENCE_W, REFERENCE_H);
const referenceWebcam = canvas(WEBCAM_W, WEBCAM_H);

/** The reference edit's frame at video time t on a W × H canvas, its picture and webcam painted for t. */
function referenceFrame(t: number, W: number, H: number): { input: FrameInput; paint(): void } {
  project ??= referenceComposeInput();
  const input: FrameInput = {
    W,
    H,
    picture: { source: referencePicture.canvas, width: REFERENCE_W, height: REFERENCE_H },
    project,
    track: project.track,
    t,
    webcam: { source: referenceWebcam.canvas, width: WEBCAM_W, height: WEBCAM_H },
  };
  return {
    input,
    paint() {
      paintReferencePicture(referencePicture, t);
      paintReferenceWebcam(referenceWebcam, t);
    },
  };
}

/** Composes reference frame t onto ctx; answers what composeFrame answered. */
export function composeReference(ctx: Ctx2D, t: number, frameEnv: RenderEnv = env): boolean {
  const frame = referenceFrame(t, ctx.canvas.width, ctx.canvas.height);
  frame.paint();
  return composeFrame(ctx, frame.input, frameEnv);
}

export function referencePng(t: number, W: number, H: number): string {
  const ctx = canvas(W, H);
  composeReference(ctx, t);
  return ctx.canvas.toDataURL("image/png");
}

/**
 * Reference frame 13 s, then frames that grow the work canvases (35, 6 and 46 s at a larger
 * size), then 13 s again and 13 s in a fresh environment: whether each repeat is byte-identical.
 */
export function determinism(W: number, H: number): { again: boolean; fresh: boolean; ok: boolean[] } {
  const e1 = freshEnv();
  const draw = (t: number, e: RenderEnv, w = W, h = H) => {
    const ctx = canvas(w, h);
    const ok = composeReference(ctx, t, e);
    return { ok, data: ctx.getImageData(0, 0, w, h).data };
  };
  const first = draw(13, e1);
  const grown = [35, 6, 46].map((t) => draw(t, e1, 2 * W, 2 * H));
  const again = draw(13, e1);
  const fresh = draw(13, freshEnv());
  const same = (a: Uint8ClampedArray, b: Uint8ClampedArray) => a.length === b.length && a.every((v, i) => v === b[i]);
  return {
    again: same(first.data, again.data),
    fresh: same(first.data, fresh.data),
    ok: [first, ...grown, again, fresh].map((f) => f.ok),
  };
}

// ---- Motion blur: the reduced smear against every copy drawn at full size

/** An environment without the named work canvas: the layer that wants it takes its plain path. */
function withoutScratch(name: string): RenderEnv {
  const e = freshEnv();
  return { ...e, scratch: (n, w, h) => (n === name ? null : e.scratch(n, w, h)) };
}

/**
 * Reference frame t with motion blur as drawn (the copies beside the frame's own averaged on a
 * reduced canvas), against the same frame with every copy drawn at full size, and against the
 * frame with no motion blur at all: the mean difference of the channels and the share of them
 * more than 16 levels apart, for each.
 */
export function motionBlurProbe(t: number, W: number, H: number): Record<"exact" | "sharp", { mean: number; over16: number }> {
  const draw = (e: RenderEnv, zoomBlur?: number) => {
    const frame = referenceFrame(t, W, H);
    frame.paint();
    if (zoomBlur !== undefined)
      frame.input = { ...frame.input, project: { ...frame.input.project, style: { ...frame.input.project.style, zoomBlur } } };
    const ctx = canvas(W, H);
    composeFrame(ctx, frame.input, e);
    return ctx.getImageData(0, 0, W, H).data;
  };
  const drawn = draw(freshEnv());
  const against = (b: Uint8ClampedArray) => {
    let [sum, over] = [0, 0];
    for (let i = 0; i < b.length; i++) {
      const d = Math.abs(drawn[i] - b[i]);
      sum += d;
      if (d > 16) over++;
    }
    return { mean: sum / b.length, over16: over / b.length };
  };
  return { exact: against(draw(withoutScratch("compose.motion"))), sharp: against(draw(freshEnv(), 0)) };
}

// ---- Privacy: two pictures that differ only inside the blur

const REGION = { x: 0.3, y: 0.3, w: 0.4, h: 0.25 };

/** A small desktop with a fine checkerboard (inverted when `inverted`) over the rectangle's own pixels. */
function checkerPicture(w: number, h: number, region: typeof REGION, inverted: boolean): HTMLCanvasElement {
  const g = canvas(w, h);
  const u = w / 960;
  g.fillStyle = "#f4f6fa";
  g.fillRect(0, 0, w, h);
  g.fillStyle = "#1f2a44";
  g.fillRect(0, 0, 200 * u, h);
  g.fillStyle = "#3b82f6";
  g.fillRect(240 * u, 40 * u, 400 * u, 36 * u);
  g.fillStyle = "#ff5a36";
  g.fillRect(700 * u, 380 * u, 180 * u, 60 * u);
  const [x0, y0] = [Math.ceil(region.x * w), Math.ceil(region.y * h)];
  const [x1, y1] = [Math.floor((region.x + region.w) * w), Math.floor((region.y + region.h) * h)];
  const pixels = g.getImageData(x0, y0, x1 - x0, y1 - y0);
  for (let y = 0; y < pixels.height; y++)
    for (let x = 0; x < pixels.width; x++) {
      const v = ((x0 + x + y0 + y) % 2 === 0) !== inverted ? 255 : 0;
      pixels.data.set([v, v, v, 255], (y * pixels.width + x) * 4);
    }
  g.putImageData(pixels, x0, y0);
  return g.canvas;
}

export interface PrivacyCase {
  style?: Partial<ProjectStyle>;
  webcam?: Partial<WebcamStyle>;
  blur?: Partial<BlurRegion> | null;
  zooms?: ZoomBlock[];
  pops?: Record<string, unknown>[];
  cams?: Record<string, unknown>[];
  t?: number;
  W?: number;
  H?: number;
  /** The picture's size; 960 × 540 unless given. */
  picture?: [number, number];
  noScratch?: boolean;
}

function privacyInput(c: PrivacyCase, picture: HTMLCanvasElement, webcam: HTMLCanvasElement): FrameInput {
  const base = defaultStyle();
  const style: ProjectStyle = { ...base, ...c.style, webcam: { ...defaultWebcamStyle(), ...c.webcam } };
  const blurs = c.blur === null ? [] : [{ ...normalizeBlurRegion({ id: "b", start: 0, end: 10, ...REGION })!, ...c.blur }];
  const project: ComposeInput = {
    meta: {
      id: "r",
      videoFile: "r.mp4",
      width: picture.width,
      height: picture.height,
      fps: 30,
      durationMs: 10_000,
      firstFrameOffsetMs: 0,
    },
    track: emptyPointerTrack,
    trimStart: 0,
    trimEnd: 10,
    zooms: c.zooms ?? [],
    blurs,
    cams: (c.cams ?? []).map((b) => normalizeCamera3DBlock(b)!),
    webcamSegs: [],
    pops: (c.pops ?? []).map((p) => normalizePopOut(p)!),
    fx: [],
    texts: [],
    inserts: [],
    style,
  };
  return {
    W: c.W ?? 960,
    H: c.H ?? 540,
    picture: { source: picture, width: picture.width, height: picture.height },
    project,
    track: emptyPointerTrack,
    t: c.t ?? 2,
    webcam: style.webcam.enabled ? { source: webcam, width: webcam.width, height: webcam.height } : undefined,
  };
}

/**
 * Composes the case once with each picture and answers the largest difference of any channel
 * of any pixel and where it is, what composeFrame answered, and the colour at the region's centre.
 */
export function privacyProbe(c: PrivacyCase): { maxDiff: number; worst: number[]; ok: boolean[]; centre: number[] } {
  const [pw, ph] = c.picture ?? [960, 540];
  const region = { ...REGION, ...(c.blur ?? {}) };
  const webcam = canvas(320, 180);
  paintReferenceWebcam(webcam, 1, 320, 180);
  const drawn = [false, true].map((inverted) => {
    const input = privacyInput(c, checkerPicture(pw, ph, region, inverted), webcam.canvas);
    const ctx = canvas(input.W, input.H);
    const ok = composeFrame(ctx, input, freshEnv(c.noScratch));
    return { ok, data: ctx.getImageData(0, 0, input.W, input.H).data };
  });
  let maxDiff = 0;
  let worst = 0;
  const [a, b] = [drawn[0].data, drawn[1].data];
  for (let i = 0; i < a.length; i++) if (Math.abs(a[i] - b[i]) > maxDiff) [maxDiff, worst] = [Math.abs(a[i] - b[i]), i >> 2];
  const W = c.W ?? 960;
  const H = c.H ?? 540;
  const at = (Math.round(H / 2) * W + Math.round(W / 2)) * 4;
  return {
    maxDiff,
    worst: [worst % W, Math.floor(worst / W)],
    ok: drawn.map((d) => d.ok),
    centre: [...a.slice(at, at + 4)],
  };
}

// ---- The still backdrop kept with the card's shadow

/**
 * Reference frame t drawn three times in one environment (the third from the kept backdrop and
 * shadow), then with `style` changed twice more, each beside the same frame in a fresh
 * environment: whether each kept frame is byte-identical to the fresh one, and how many pixels
 * the change moved (a kept picture not painted anew would move none).
 */
/** A fresh environment whose new canvases are of the work canvases' kind, so that a kept picture and a work canvas draw text alike. */
const sameKind = (): RenderEnv => ({ ...freshEnv(), canvas: (w, h) => canvas(w, h) });

export function keptBackdropProbe(t: number, W: number, H: number, style: Partial<ComposeInput["style"]>) {
  const base = referenceFrame(t, W, H);
  base.paint();
  const changed: FrameInput = {
    ...base.input,
    project: { ...base.input.project, style: { ...base.input.project.style, ...style } },
  };
  const draw = (input: FrameInput, e: RenderEnv) => {
    const ctx = canvas(W, H);
    composeFrame(ctx, input, e);
    return ctx.getImageData(0, 0, W, H).data;
  };
  const same = (a: Uint8ClampedArray, b: Uint8ClampedArray) => a.every((v, i) => v === b[i]);
  const kept = sameKind();
  const before = [draw(base.input, kept), draw(base.input, kept), draw(base.input, kept)].at(-1)!;
  const after = [draw(changed, kept), draw(changed, kept)].at(-1)!;
  let moved = 0;
  for (let i = 0; i < after.length; i += 4)
    if (after[i] !== before[i] || after[i + 1] !== before[i + 1] || after[i + 2] !== before[i + 2]) moved++;
  const fresh = draw(base.input, sameKind());
  return { before: same(before, fresh), after: same(after, draw(changed, sameKind())), moved };
}

const api = {
  composeReference,
  referencePng,
  determinism,
  keptBackdropProbe,
  loadReferenceFaces,
  motionBlurProbe,
  privacyProbe,
  referenceFrames,
};
export type ComposeApi = typeof api;

declare global {
  interface Window {
    compose: ComposeApi;
  }
}

window.compose = api;
