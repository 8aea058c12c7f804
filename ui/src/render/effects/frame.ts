// The frame effects of a frame, drawn over the whole canvas before overlay sections and text
// overlays, in list order (a later one on top).
import type { Effect } from "../../model/elements/effect";
import type { RenderEnv } from "../env";
import { fontSpec } from "../text/font";
import type { Ctx2D } from "../types";
import { effectDrawers } from "./region";
import { EMOJI_FAMILIES, stickerShowsEmoji } from "./sticker";
import { effectWindow } from "./timing";

/** Draws the frame effects in force at t (start ≤ t < end); each drawer fades itself. */
export function drawFrameEffect(
  ctx: Ctx2D,
  effects: readonly Effect[],
  W: number,
  H: number,
  t: number,
  env: RenderEnv,
  hitMap?: Map<string, unknown>,
): void {
  for (const effect of effects) {
    if (!(t >= effect.start && t < effect.end)) continue;
    const drawer = effectDrawers[effect.kind];
    if (!drawer || drawer.family !== "frame") continue;
    drawer.draw(ctx, effect, { env, W, H, t, timing: effectWindow(effect, t), hitMap });
  }
}

/** Font texts (for document.fonts.load) of the faces a frame effect writes with. */
export function frameEffectFonts(effect: Effect): string[] {
  switch (effect.kind) {
    case "lowerthird":
    case "steps":
      return [fontSpec(800, 13, "manrope"), fontSpec(600, 13, "manrope")];
    case "sticker":
      return stickerShowsEmoji(effect) ? [`13px ${EMOJI_FAMILIES}`] : [];
    default:
      return [];
  }
}
