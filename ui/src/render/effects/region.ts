// The region effects of a frame, drawn inside the picture card after the picture and the privacy
// blurs, and the table naming each kind's drawer.
import type { Effect, EffectKind } from "../../model/elements/effect";
import type { RenderEnv } from "../env";
import type { Ctx2D, PointerTrack } from "../types";
import type { EffectDrawer } from "./drawer";
import type { PictureGeometry } from "./geometry";
import { drawConfetti } from "./confetti";
import { drawArrow, drawCallout, drawTooltip } from "./labels";
import { drawGrade, drawGrain, drawLetterbox, drawLightLeak, drawVignette } from "./looks";
import { drawFocus, drawInset, drawLoupe } from "./lenses";
import { drawColorPop, drawDimmer, drawHover, drawIsolate, drawPopup } from "./lifts";
import { drawCheck, drawFlash, drawNoticeBadge, drawSelection, drawShine, drawTrace, drawUnderline } from "./marks";
import { drawBlurIn, drawElastic, drawFlip, drawJolt, drawWiggle } from "./motions";
import { drawCounter, drawKeycaps } from "./pills";
import { drawLowerThird, drawSteps } from "./plates";
import { drawSticker } from "./sticker";
import { drawReveal } from "./reveal";
import { effectWindow } from "./timing";

const region = (draw: Extract<EffectDrawer, { family: "region" }>["draw"]): EffectDrawer => ({ family: "region", draw });
const frame = (draw: Extract<EffectDrawer, { family: "frame" }>["draw"]): EffectDrawer => ({ family: "frame", draw });
/** Drawn by the compositor itself: a transform round the frame, a pass over it, the split. */
const camera: EffectDrawer = { family: "camera" };

/**
 * Each kind's drawer: region kinds drawn by drawRegionEffect, frame kinds by drawFrameEffect,
 * camera kinds by the compositor. Every kind has one: the compiler names a kind left without.
 */
export const effectDrawers: Record<EffectKind, EffectDrawer> = {
  callout: region(drawCallout),
  tooltip: region(drawTooltip),
  arrow: region(drawArrow),
  trace: region(drawTrace),
  shine: region(drawShine),
  underline: region(drawUnderline),
  selection: region(drawSelection),
  check: region(drawCheck),
  badge: region(drawNoticeBadge),
  flash: region(drawFlash),
  counter: region(drawCounter),
  keys: region(drawKeycaps),
  sticker: frame(drawSticker),
  confetti: frame(drawConfetti),
  lowerthird: frame(drawLowerThird),
  steps: frame(drawSteps),
  vignette: frame(drawVignette),
  letterbox: frame(drawLetterbox),
  leak: frame(drawLightLeak),
  grade: frame(drawGrade),
  grain: frame(drawGrain),
  shake: camera,
  glitch: camera,
  split: camera,
  // Lenses and lifts: the kinds that re-draw the recording's own pixels.
  reveal: region(drawReveal),
  loupe: region(drawLoupe),
  focus: region(drawFocus),
  inset: region(drawInset),
  isolate: region(drawIsolate),
  colorpop: region(drawColorPop),
  hover: region(drawHover),
  wiggle: region(drawWiggle),
  popup: region(drawPopup),
  flip: region(drawFlip),
  elastic: region(drawElastic),
  jolt: region(drawJolt),
  blurin: region(drawBlurIn),
  dimmer: region(drawDimmer),
};

/** Below this an effect's envelope is invisible and it is skipped. */
const MIN_WEIGHT = 0.002;

/**
 * Draws the region effects in force at t in list order (a later one on top), while the card's
 * clip is in force. A reveal is drawn through its whole span: its cover must hide the region
 * before the reveal moment, whatever its envelope.
 */
export function drawRegionEffect(
  ctx: Ctx2D,
  effects: readonly Effect[],
  geometry: PictureGeometry,
  track: PointerTrack,
  t: number,
  source: CanvasImageSource,
  env: RenderEnv,
  hitMap?: Map<string, unknown>,
): void {
  for (const effect of effects) {
    if (!(t >= effect.start && t < effect.end)) continue;
    const drawer = effectDrawers[effect.kind];
    if (!drawer || drawer.family !== "region") continue;
    const timing = effectWindow(effect, t);
    if (timing.weight <= MIN_WEIGHT && effect.kind !== "reveal") continue;
    drawer.draw(ctx, effect, { env, geometry, track, t, timing, source, hitMap });
  }
}
