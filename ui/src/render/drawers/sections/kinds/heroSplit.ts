// Hero and split: a full-bleed picture (drawn before the content transform) with words over it
// or beside it.
import { isHexColor } from "../../../../base/color";
import { clamp01 } from "../../../../base/math";
import type { Section } from "../../../../model/elements/section";
import { wrapText } from "../../../text/wrap";
import type { RenderEnv } from "../../../env";
import type { Ctx2D, Rect, SizedSource } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { drawCover, drawMediaPlaceholder, drawPushedCopy } from "../media";
import { drawAnimatedParagraph } from "../motion";
import { drawBadge, drawPillRow } from "../plates";
import { sectionState } from "../state";
import { anchorX, sectionFont, unit } from "../util";
import { castShadow, drawKept, mediaCopy, mediaPicture, nonBlank, progress } from "./common";

/**
 * A full-bleed video frame pushing in is resampled at a new scale every frame: a full frame at the
 * finest smoothing costs about 14 ms in a software canvas, at medium half that, and the
 * difference does not show while it moves. A picture is drawn from its copies (drawPushedCopy).
 */
const pushQuality = (z: number): ImageSmoothingQuality => (z === 1 ? "high" : "medium");

/** How far the push-in zooms by the section's end. */
const PUSH = 0.07;

/** The slow push-in of a full-bleed picture at local time t. */
export function pushIn(section: Pick<Section, "motion" | "duration">, t: number): number {
  return section.motion ? 1 + PUSH * clamp01(t / Math.max(0.5, section.duration)) : 1;
}

/** The first media item covering r at zoom z, an image from its copies; the caller clips. */
function pushedMedia(ctx: Ctx2D, env: RenderEnv, s: Section, picture: SizedSource, r: Rect, z: number, anchorY: number): void {
  const copy = mediaCopy(env, s, 0);
  if (copy) drawPushedCopy(ctx, env, copy.file, picture, r.x, r.y, r.w, r.h, z, 1 + PUSH, 0.5, anchorY);
  else drawCover(ctx, picture, r.x, r.y, r.w, r.h, z, 0.5, anchorY, pushQuality(z));
}

export const drawHeroBackdrop: KindDrawer = (ctx, W, H, s, _palette, _c, _box, env, local) => {
  const picture = mediaPicture(env, s, 0);
  if (!picture) return;
  pushedMedia(ctx, env, s, picture, { x: 0, y: 0, w: W, h: H }, pushIn(s, local), 0.4);
  const e = unit(s.scrim);
  if (!(e > 0.005)) return;
  // Two gradients over most of the frame cost a few milliseconds each; their kept layer a blit.
  drawKept(ctx, `hero-scrim ${W} ${H} ${e} ${s.textAlign}`, { x: 0, y: 0, w: W, h: H }, (g) =>
    heroScrim(g, W, H, e, s.textAlign),
  );
};

/** The hero's scrims: darker towards the bottom, and towards the words' side unless centred. */
function heroScrim(ctx: Ctx2D, W: number, H: number, e: number, textAlign: string): void {
  const v = ctx.createLinearGradient(0, 0.3 * H, 0, H);
  v.addColorStop(0, "rgba(0,0,0,0)");
  v.addColorStop(1, `rgba(0,0,0,${(0.85 * e).toFixed(3)})`);
  ctx.fillStyle = v;
  ctx.fillRect(0, 0.3 * H, W, 0.7 * H);
  if (textAlign === "center") return;
  const [from, to] = textAlign === "right" ? [W, 0.3 * W] : [0, 0.7 * W];
  const h = ctx.createLinearGradient(from, 0, to, 0);
  h.addColorStop(0, `rgba(0,0,0,${(0.5 * e).toFixed(3)})`);
  h.addColorStop(1, "rgba(0,0,0,0)");
  ctx.fillStyle = h;
  // Beyond 0.7 of the width the gradient is transparent.
  ctx.fillRect(Math.min(from, to), 0, 0.7 * W, H);
}

export const drawHero: KindDrawer = (ctx, W, H, s, palette, c, box) => {
  const R = sectionState.R;
  const ts = 0.1 * H;
  const ss = 0.04 * R;
  const x = anchorX(W, s.textAlign);
  const titleColour = isHexColor(s.titleColor) ? s.titleColor : "#ffffff";
  const subColour = isHexColor(s.bodyColor) ? s.bodyColor : "rgba(255,255,255,0.78)";
  ctx.font = sectionFont(700, ts, s.font);
  const titleH = s.title ? wrapText(ctx, s.title, 0.85 * box.w).length * ts * 1.06 : 0;
  ctx.font = sectionFont(600, ss, s.font);
  const subH = s.subtitle ? 0.7 * ss + wrapText(ctx, s.subtitle, 0.7 * box.w).length * ss * 1.25 : 0;
  const top = box.y + box.h - 0.02 * R - titleH - subH;
  drawBadge(ctx, s.badge, x, top - 0.55 * ts, 0.024 * R, palette, s.textAlign, progress(c, 0, 0.5));
  if (s.title) {
    ctx.font = sectionFont(700, ts, s.font);
    drawAnimatedParagraph(
      ctx,
      s.title,
      x,
      top + 0.53 * ts,
      ts,
      0.85 * box.w,
      titleColour,
      s.textAlign,
      s.anim,
      progress(c, 0.1, 0.7),
      1.06,
      true,
    );
  }
  if (s.subtitle) {
    ctx.font = sectionFont(600, ss, s.font);
    const y = top + titleH + 0.7 * ss + 0.625 * ss;
    drawAnimatedParagraph(ctx, s.subtitle, x, y, ss, 0.7 * box.w, subColour, s.textAlign, s.anim, progress(c, 0.4, 0.6));
  }
};

export type SplitSide = "left" | "right" | "bottom";

/** Where the split's picture goes: the alignment only chooses the side. */
export const splitPanelSide = (textAlign: string, portrait: boolean): SplitSide =>
  portrait ? "bottom" : textAlign === "right" ? "left" : "right";

/** A rectangle with the given corners rounded (tl, tr, br, bl). */
function cornerPath(ctx: Ctx2D, x: number, y: number, w: number, h: number, radii: [number, number, number, number]): void {
  const r = radii.map((v) => (Number.isFinite(v) ? Math.max(0, Math.min(v, w / 2, h / 2)) : 0));
  ctx.beginPath();
  ctx.moveTo(x + r[0], y);
  ctx.arcTo(x + w, y, x + w, y + h, r[1]);
  ctx.arcTo(x + w, y + h, x, y + h, r[2]);
  ctx.arcTo(x, y + h, x, y, r[3]);
  ctx.arcTo(x, y, x + w, y, r[0]);
  ctx.closePath();
}

export const drawSplitBackdrop: KindDrawer = (ctx, W, H, s, palette, _c, _box, env, local) => {
  const side = splitPanelSide(s.textAlign, sectionState.portrait);
  const m = Math.min(W, H);
  const q = 0.045 * m;
  const [x, y, w, h] = side === "bottom" ? [0, H / 2, W, H / 2] : side === "left" ? [0, 0, W / 2, H] : [W / 2, 0, W / 2, H];
  const radii: [number, number, number, number] =
    side === "bottom" ? [q, q, 0, 0] : side === "left" ? [0, q, q, 0] : [q, 0, 0, q];
  const shadow = { color: "rgba(0,0,0,0.35)", blur: 0.05 * m, offsetX: 0, offsetY: 0 };
  const reach = 1.5 * shadow.blur + 2;
  // The panel's wide shadow, painted through layers, costs milliseconds a frame; its kept layer a blit.
  drawKept(ctx, `split-shadow ${W} ${H} ${side}`, { x: x - reach, y: y - reach, w: w + 2 * reach, h: h + 2 * reach }, (g) =>
    castShadow(
      g,
      shadow,
      (p) => {
        cornerPath(p, x, y, w, h, radii);
        p.fillStyle = "#000000";
        p.fill();
      },
      { x, y, w, h },
    ),
  );
  ctx.save();
  cornerPath(ctx, x, y, w, h, radii);
  ctx.clip();
  const picture = mediaPicture(env, s, 0);
  if (picture) pushedMedia(ctx, env, s, picture, { x, y, w, h }, pushIn(s, local), 0.5);
  else drawMediaPlaceholder(ctx, x, y, w, h, 0, palette, "Add a picture");
  const e = unit(s.scrim);
  if (e > 0.005)
    drawKept(ctx, `split-scrim ${x} ${y} ${w} ${h} ${e}`, { x, y: y + h / 2, w, h: h / 2 }, (g) => {
      const v = g.createLinearGradient(0, y + h / 2, 0, y + h);
      v.addColorStop(0, "rgba(0,0,0,0)");
      v.addColorStop(1, `rgba(0,0,0,${(0.55 * e).toFixed(3)})`);
      g.fillStyle = v;
      g.fillRect(x, y + h / 2, w, h / 2);
    });
  ctx.restore();
};

export const drawSplit: KindDrawer = (ctx, W, H, s, palette, c) => {
  const R = sectionState.R;
  const portrait = sectionState.portrait;
  const x = portrait ? 0.1 * W : s.textAlign === "right" ? 0.58 * W : 0.08 * W;
  const w = portrait ? 0.8 * W : 0.36 * W;
  const cy = portrait ? 0.25 * H : 0.5 * H;
  const [ts, bs, ps] = [0.085 * R, 0.036 * R, 0.028 * R];
  const pills = nonBlank(s.items);
  ctx.font = sectionFont(700, ts, s.font);
  const titleH = s.title ? wrapText(ctx, s.title, w).length * ts * 1.06 : 0;
  ctx.font = sectionFont(600, bs, s.font);
  const bodyH = s.body ? 0.9 * bs + wrapText(ctx, s.body, w).length * bs * 1.35 : 0;
  const badgeH = s.badge ? 0.075 * R : 0;
  const pillsH = pills.length ? 0.05 * R + 1.7 * ps : 0;
  let y = cy - (badgeH + titleH + bodyH + pillsH) / 2;
  if (s.badge) drawBadge(ctx, s.badge, x, y + 0.0228 * R, 0.024 * R, palette, "left", progress(c, 0, 0.5));
  y += badgeH;
  if (s.title) {
    ctx.font = sectionFont(700, ts, s.font);
    drawAnimatedParagraph(ctx, s.title, x, y + 0.53 * ts, ts, w, palette.text, "left", s.anim, progress(c, 0.1, 0.7), 1.06, true);
  }
  y += titleH;
  if (s.body) {
    ctx.font = sectionFont(600, bs, s.font);
    drawAnimatedParagraph(
      ctx,
      s.body,
      x,
      y + 0.9 * bs + 0.675 * bs,
      bs,
      w,
      palette.dim,
      "left",
      s.anim,
      progress(c, 0.4, 0.6),
      1.35,
    );
  }
  y += bodyH;
  if (pills.length) drawPillRow(ctx, pills, x, y + 0.05 * R + 0.85 * ps, ps, palette, progress(c, 0.7, 0.8), "left");
};
