// What every effect drawer is handed, and the shape of the table that names a drawer per kind.
import { graphemes } from "../../base/graphemes";
import type { Effect } from "../../model/elements/effect";
import type { RenderEnv } from "../env";
import type { Ctx2D, PointerTrack, Rect } from "../types";
import type { PictureGeometry } from "./geometry";
import type { EffectTiming } from "./timing";

export interface EffectCall {
  env: RenderEnv;
  geometry: PictureGeometry;
  track: PointerTrack;
  /** Recording seconds. */
  t: number;
  timing: EffectTiming;
  /** The drawable the picture was drawn from; region copies read it at full resolution. */
  source: CanvasImageSource;
  /** The layout's effect map (the preview passes it, the export does not). */
  hitMap?: Map<string, unknown>;
}

/** What a frame drawer is handed: it draws over the whole W × H canvas. */
export interface FrameCall {
  env: RenderEnv;
  W: number;
  H: number;
  /** Recording seconds. */
  t: number;
  timing: EffectTiming;
  hitMap?: Map<string, unknown>;
}

/** Region drawers draw inside the card, frame drawers over the canvas; camera kinds are the compositor's. */
export type EffectDrawer =
  | { family: "region"; draw(ctx: Ctx2D, effect: Effect, call: EffectCall): void }
  | { family: "frame"; draw(ctx: Ctx2D, effect: Effect, call: FrameCall): void }
  | { family: "camera" };

/** Stores the on-canvas rectangle of an effect's draggable part for the preview's handle. */
export function recordHit(call: { hitMap?: Map<string, unknown> }, effect: Effect, rect: Rect): void {
  call.hitMap?.set(effect.id, { ...rect });
}

/** The first `fraction` of the text's characters, a joined emoji counting as one. */
export function typedText(text: string, fraction: number): string {
  const chars = graphemes(text);
  return chars.slice(0, Math.ceil(chars.length * fraction)).join("");
}
