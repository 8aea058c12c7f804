// The region effects of a frame, drawn inside the picture card after the picture and the privacy
// blurs, and the table naming each kind's drawer.
import type { Effect, EffectKind } from "../../model/elements/effect";
import type { RenderEnv } from "../env";
import type { Ctx2D, PointerTrack } from "../types";
import type { EffectDrawer } from "./drawer";
import type { PictureGeometry } from "./geometry";
import { drawArrow, drawCallout, drawTooltip } from "./labels";
import { drawCheck, drawFlash, drawNoticeBadge, drawSelection, drawShine, drawTrace, drawUnderline } from "./marks";
import { drawCounter, drawKeycaps } from "./pills";
import { effectWindow } from "./timing";

const region = (draw: Extract<EffectDrawer, { draw: unknown }>["draw"]): EffectDrawer => ({ family: "region", draw });

/** Each kind's drawer; the lens, lift, frame and camera kinds join as they are built. */
export const effectDrawers: Partial<Record<EffectKind, EffectDrawer>> = {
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
