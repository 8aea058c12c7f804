// People: a speaker's profile and a review with stars.
import { easeOutBack, easeOutCubic } from "../../../../base/easing";
import type { Ctx2D } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { drawAvatar } from "../media";
import { drawAnimatedLine, drawAnimatedParagraph } from "../motion";
import { drawPillRow } from "../plates";
import { sectionState } from "../state";
import { mulAlpha, sectionFont } from "../util";
import { mediaPicture, nonBlank, progress } from "./common";

export const drawProfile: KindDrawer = (ctx, W, H, s, palette, c, _box, env) => {
  const R = sectionState.R;
  const portrait = sectionState.portrait;
  const r = 0.17 * R;
  const [ax, ay] = portrait ? [W / 2, 0.3 * H] : [0.3 * W, 0.5 * H];
  const q = progress(c, 0, 0.6);
  if (q > 0) {
    ctx.save();
    mulAlpha(ctx, easeOutCubic(q));
    drawAvatar(ctx, mediaPicture(env, s, 0), ax, ay, r * easeOutBack(q), palette, s.title);
    ctx.restore();
  }
  const [x, align, w] = portrait ? [W / 2, "center", 0.8 * W] : [0.5 * W, "left", 0.44 * W];
  let y = portrait ? ay + r + 0.1 * R : 0.34 * H;
  const [ns, rs, bs, ps] = [0.085 * R, 0.045 * R, 0.036 * R, 0.03 * R];
  if (s.title) {
    ctx.font = sectionFont(700, ns, s.font);
    y += drawAnimatedParagraph(
      ctx,
      s.title,
      x,
      y + 0.55 * ns,
      ns,
      w,
      palette.text,
      align,
      s.anim,
      progress(c, 0.2, 0.6),
      1.1,
      true,
    );
    y += 0.2 * ns;
  }
  if (s.subtitle) {
    ctx.font = sectionFont(700, rs, s.font);
    drawAnimatedLine(ctx, s.subtitle, x, y + 0.6 * rs, rs, palette.accent, align, s.anim, progress(c, 0.4, 0.6));
    y += 1.2 * rs + 0.4 * bs;
  }
  if (s.body) {
    ctx.font = sectionFont(600, bs, s.font);
    y += drawAnimatedParagraph(ctx, s.body, x, y + 0.675 * bs, bs, w, palette.dim, align, s.anim, progress(c, 0.55, 0.6), 1.35);
  }
  const handles = nonBlank(s.items);
  if (handles.length) drawPillRow(ctx, handles, x, y + 0.6 * ps + 0.85 * ps, ps, palette, progress(c, 0.8, 0.8), align);
};

/** A ten-point star of the given size centred on (cx, cy), its first point at the top. */
function starPath(ctx: Ctx2D, cx: number, cy: number, size: number): void {
  ctx.beginPath();
  for (let k = 0; k < 10; k++) {
    const radius = (k % 2 === 0 ? 0.5 : 0.22) * size;
    const a = -Math.PI / 2 + (k * Math.PI) / 5;
    const [px, py] = [cx + radius * Math.cos(a), cy + radius * Math.sin(a)];
    if (k === 0) ctx.moveTo(px, py);
    else ctx.lineTo(px, py);
  }
  ctx.closePath();
}

/** Whether star j of five is lit: a rating above j lights it, so a half star lights whole. */
export const starLit = (rating: number, j: number): boolean =>
  (Number.isFinite(rating) ? Math.max(0, Math.min(5, rating)) : 0) > j;

export const drawTestimonial: KindDrawer = (ctx, W, H, s, palette, c, _box, env) => {
  const R = sectionState.R;
  const ss = 0.06 * R;
  const sy = 0.24 * H;
  for (let j = 0; j < 5; j++) {
    const q = progress(c, 0.12 * j, 0.4);
    if (!(q > 0)) continue;
    const cx = W / 2 + (j - 2) * 1.25 * ss;
    ctx.save();
    mulAlpha(ctx, easeOutCubic(q) * (starLit(s.rating, j) ? 1 : 0.25));
    ctx.translate(cx, sy);
    const b = easeOutBack(q);
    ctx.scale(b, b);
    starPath(ctx, 0, 0, ss);
    ctx.fillStyle = palette.accent;
    ctx.fill();
    ctx.restore();
  }
  const qs = 0.058 * R;
  let y = sy + 1.4 * ss;
  ctx.font = sectionFont(500, qs, s.font);
  if (s.body)
    y += drawAnimatedParagraph(
      ctx,
      `\u201c${s.body}\u201d`,
      W / 2,
      y + 0.65 * qs,
      qs,
      0.7 * W,
      palette.text,
      "center",
      s.anim,
      progress(c, 0.3, 0.9),
      1.3,
    );
  const f = progress(c, 0.9, 0.5);
  if (!(f > 0) || !(s.title || s.subtitle)) return;
  const ar = 0.045 * R;
  const ns = 0.036 * R;
  const cy = y + 1.2 * qs + ar;
  ctx.save();
  mulAlpha(ctx, easeOutCubic(f));
  ctx.font = sectionFont(700, ns, s.font);
  const nameW = ctx.measureText(s.title).width;
  ctx.font = sectionFont(600, 0.85 * ns, s.font);
  const roleW = ctx.measureText(s.subtitle).width;
  const gap = 0.6 * ar;
  const total = 2 * ar + gap + Math.max(nameW, roleW);
  const left = W / 2 - total / 2;
  drawAvatar(ctx, mediaPicture(env, s, 0), left + ar, cy, ar, palette, s.title);
  ctx.textAlign = "left";
  const tx = left + 2 * ar + gap;
  const both = s.title && s.subtitle;
  if (s.title) {
    ctx.font = sectionFont(700, ns, s.font);
    ctx.fillStyle = palette.text;
    ctx.fillText(s.title, tx, both ? cy - 0.55 * ns : cy);
  }
  if (s.subtitle) {
    ctx.font = sectionFont(600, 0.85 * ns, s.font);
    ctx.fillStyle = palette.dim;
    ctx.fillText(s.subtitle, tx, both ? cy + 0.6 * ns : cy);
  }
  ctx.restore();
};
