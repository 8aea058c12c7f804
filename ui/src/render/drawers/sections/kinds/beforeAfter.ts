// Two pictures with a divider that sweeps across, and a picture inside a laptop, phone or browser.
import { easeOutCubic } from "../../../../base/easing";
import { clamp01 } from "../../../../base/math";
import type { Section } from "../../../../model/elements/section";
import { roundRectPath } from "../../../text/path";
import type { RenderEnv } from "../../../env";
import type { Ctx2D, Rect } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { drawMediaTile, strokeHairline } from "../media";
import { sectionEntrance } from "../motion";
import { sectionState } from "../state";
import type { SectionPalette } from "../util";
import {
  blockAnim,
  captionPill,
  coverMedia,
  shadowedRoundRect,
  mediaShadowPlate,
  mediaShadowSpec,
  headingLine,
  mediaPicture,
  mediaRadiusPx,
  progress,
  withEntrance,
} from "./common";

/** Where the divider stands, as a share of the width, at local time t. */
export function dividerShare(duration: number, t: number): number {
  const L = Math.max(0.6, 0.45 * duration);
  const a = easeOutCubic(clamp01((t - 0.4) / L));
  const b = clamp01((t - 0.4 - L) / 0.8);
  return a * (1 - b) + 0.5 * b;
}

/** Media item i's picture covering the rectangle, or an "Add media" tile; the caller clips. */
function coverOrTile(ctx: Ctx2D, env: RenderEnv, s: Section, i: number, r: Rect, radius: number, palette: SectionPalette): void {
  const picture = mediaPicture(env, s, i);
  if (picture) coverMedia(ctx, env, s, i, picture, r);
  else drawMediaTile(ctx, undefined, r.x, r.y, r.w, r.h, radius, "cover", palette);
}

export const drawBeforeAfter: KindDrawer = (ctx, W, H, s, palette, c, box, env, local) => {
  const R = sectionState.R;
  const a: Rect = { x: box.x, y: box.y + 0.05 * box.h, w: box.w, h: 0.9 * box.h };
  const radius = mediaRadiusPx(W, H, s);
  const st = sectionEntrance(blockAnim(s.anim), progress(c, 0, 0.6), 0.08 * R);
  const x = a.x + a.w * dividerShare(s.duration, local);
  withEntrance(ctx, st, a.x + a.w / 2, a.y + a.h / 2, a, 0.1 * R, (g) => {
    mediaShadowPlate(g, s, a, radius);
    g.save();
    roundRectPath(g, a.x, a.y, a.w, a.h, radius);
    g.clip();
    coverOrTile(g, env, s, 0, a, radius, palette);
    g.save();
    g.beginPath();
    g.rect(x, a.y, a.x + a.w - x, a.h);
    g.clip();
    coverOrTile(g, env, s, 1, a, radius, palette);
    g.restore();
    const bar = Math.max(2, 0.006 * R);
    g.fillStyle = "#ffffff";
    g.fillRect(x - bar / 2, a.y, bar, a.h);
    g.restore();
    strokeHairline(g, a.x, a.y, a.w, a.h, radius, s);
    drawHandle(g, x, a.y + a.h / 2, R);
    const ls = 0.034 * R;
    const pad = 0.6 * ls;
    captionPill(g, s.heads[0], a.x + pad, a.y + pad, ls, s.font, "left", 1.2, 1.7);
    captionPill(g, s.heads[1], a.x + a.w - pad, a.y + pad, ls, s.font, "right", 1.2, 1.7);
  });
};

function drawHandle(ctx: Ctx2D, x: number, y: number, R: number): void {
  ctx.save();
  ctx.beginPath();
  ctx.arc(x, y, 0.035 * R, 0, 2 * Math.PI);
  ctx.fillStyle = "#ffffff";
  ctx.fill();
  ctx.strokeStyle = "#141414";
  ctx.lineWidth = Math.max(1.5, 0.004 * R);
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  const [near, far, half] = [0.01 * R, 0.016 * R, 0.006 * R];
  for (const side of [-1, 1]) {
    ctx.beginPath();
    ctx.moveTo(x + side * near, y - half);
    ctx.lineTo(x + side * far, y);
    ctx.lineTo(x + side * near, y + half);
    ctx.stroke();
  }
  ctx.restore();
}

export const drawDevice: KindDrawer = (ctx, W, H, s, palette, c, box, env) => {
  const R = sectionState.R;
  const ts = 0.06 * R;
  const titled = headingLine(ctx, s, palette, W / 2, box.y + 0.6 * ts, ts, "center", progress(c, 0, 0.5)) > 0;
  const top = titled ? box.y + 1.6 * ts : box.y;
  const a: Rect = { x: box.x, y: top, w: box.w, h: box.y + box.h - top };
  if (!(a.w > 0 && a.h > 0)) return;
  const st = { ...sectionEntrance(blockAnim(s.anim), progress(c, 0, 0.7), 0.08 * R), blur: 0 };
  const sMin = Math.min(W, H);
  withEntrance(ctx, st, a.x + a.w / 2, a.y + a.h / 2, a, 0, (g) => {
    if (s.device === "phone") drawPhone(g, s, palette, env, a, sMin);
    else if (s.device === "browser") drawBrowser(g, s, palette, env, a, sMin);
    else drawLaptop(g, s, palette, env, a, sMin);
  });
};

/** Fills the body's rounded rectangle casting the media shadow. */
function shadowedBody(ctx: Ctx2D, s: Section, r: Rect, radius: number, fill: string): void {
  shadowedRoundRect(ctx, mediaShadowSpec(s), r, radius, fill);
}

/** The device's screen showing the section's first picture. */
function screen(ctx: Ctx2D, s: Section, env: RenderEnv, r: Rect, radius: number, palette: SectionPalette): void {
  if (!(r.w > 0 && r.h > 0)) return;
  ctx.save();
  roundRectPath(ctx, r.x, r.y, r.w, r.h, radius);
  ctx.clip();
  if (mediaPicture(env, s, 0)) {
    ctx.fillStyle = "#000000";
    ctx.fillRect(r.x, r.y, r.w, r.h);
  }
  coverOrTile(ctx, env, s, 0, r, radius, palette);
  ctx.restore();
}

function drawPhone(ctx: Ctx2D, s: Section, palette: SectionPalette, env: RenderEnv, a: Rect, sMin: number) {
  const h = 0.95 * a.h;
  const w = 0.48 * h;
  const [x, y] = [a.x + (a.w - w) / 2, a.y + (a.h - h) / 2];
  const radius = 0.14 * w;
  const inset = 0.04 * w;
  shadowedBody(ctx, s, { x, y, w, h }, radius, "#0c0c0f");
  ctx.save();
  roundRectPath(ctx, x, y, w, h, radius);
  ctx.strokeStyle = "#3a3a42";
  ctx.lineWidth = Math.max(2, 0.004 * sMin);
  ctx.stroke();
  ctx.restore();
  screen(ctx, s, env, { x: x + inset, y: y + inset, w: w - 2 * inset, h: h - 2 * inset }, radius - inset, palette);
  const [nw, nh] = [0.36 * w, 0.03 * h];
  ctx.save();
  roundRectPath(ctx, x + (w - nw) / 2, y + 1.4 * inset, nw, nh, nh / 2);
  ctx.fillStyle = "#0c0c0f";
  ctx.fill();
  ctx.restore();
}

function drawBrowser(ctx: Ctx2D, s: Section, palette: SectionPalette, env: RenderEnv, a: Rect, sMin: number) {
  const w = 0.96 * a.w;
  const h = Math.min(0.95 * a.h, 0.62 * w);
  const [x, y] = [a.x + (a.w - w) / 2, a.y + (a.h - h) / 2];
  const bar = 0.09 * h;
  const radius = 0.02 * sMin;
  const body = () => roundRectPath(ctx, x, y, w, h, radius);
  shadowedBody(ctx, s, { x, y, w, h }, radius, "#1e2129");
  ctx.save();
  ["#ff5f57", "#febc2e", "#28c840"].forEach((colour, k) => {
    ctx.beginPath();
    ctx.arc(x + (0.6 + 0.55 * k) * bar, y + bar / 2, 0.16 * bar, 0, 2 * Math.PI);
    ctx.fillStyle = colour;
    ctx.fill();
  });
  const ax = x + 2.2 * bar;
  roundRectPath(ctx, ax, y + 0.25 * bar, x + w - 0.8 * bar - ax, 0.5 * bar, 0.25 * bar);
  ctx.fillStyle = "rgba(255,255,255,0.1)";
  ctx.fill();
  body();
  ctx.clip();
  screen(ctx, s, env, { x, y: y + bar, w, h: h - bar }, 0, palette);
  ctx.restore();
}

function drawLaptop(ctx: Ctx2D, s: Section, palette: SectionPalette, env: RenderEnv, a: Rect, sMin: number) {
  const w = 0.86 * a.w;
  const h = Math.min(0.82 * a.h, 0.6 * w);
  const x = a.x + (a.w - w) / 2;
  const y = a.y + (a.h - h) / 2 - 0.04 * h;
  const radius = 0.02 * sMin;
  const bezel = 0.014 * sMin;
  const [dw, dh] = [1.14 * w, 0.06 * h];
  const dx = x + (w - dw) / 2;
  shadowedBody(ctx, s, { x: dx, y: y + h, w: dw, h: dh }, dh / 2, "#3a3b42");
  shadowedBody(ctx, s, { x, y, w, h }, radius, "#15161a");
  screen(ctx, s, env, { x: x + bezel, y: y + bezel, w: w - 2 * bezel, h: h - 2 * bezel }, radius - bezel, palette);
  ctx.save();
  ctx.beginPath();
  ctx.arc(x + w / 2, y + bezel / 2, 0.22 * bezel, 0, 2 * Math.PI);
  ctx.fillStyle = "#2a2b31";
  ctx.fill();
  const nw = 0.24 * w;
  roundRectPath(ctx, x + (w - nw) / 2, y + h, nw, dh / 2, dh / 4);
  ctx.fillStyle = "#24252b";
  ctx.fill();
  ctx.restore();
}
