// List, steps and checklist: items that arrive one after another.
import { easeOutBack, easeOutCubic } from "../../../../base/easing";
import type { Ctx2D } from "../../../types";
import { wrapText } from "../../../text/wrap";
import { roundRectPath } from "../../../text/path";
import type { KindDrawer } from "../drawSection";
import { drawAnimatedParagraph } from "../motion";
import { drawBadge } from "../plates";
import { sectionState } from "../state";
import { anchorX, contrastColour, mulAlpha, rgba, sectionFont, unit, type SectionPalette } from "../util";
import { headingParagraph, nonBlank, popAbout, progress } from "./common";

/**
 * The size of each of n items in `room` pixels at `per` item sizes each, at most `most`. A
 * title taller than the box leaves no room: the size is then 0, never negative (markers are arcs).
 */
export function itemSize(most: number, room: number, n: number, per: number): number {
  return Math.max(0, Math.min(most, room / Math.max(1, n) / per));
}

/** The list's marker for item k at size m, centred on the origin. */
export function drawBullet(ctx: Ctx2D, bullet: string, k: number, m: number, palette: SectionPalette, font: string): void {
  const stroke = () => {
    ctx.strokeStyle = palette.accent;
    ctx.lineWidth = Math.max(1.5, 0.14 * m);
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    ctx.stroke();
  };
  switch (bullet) {
    case "number":
      roundRectPath(ctx, -m / 2, -m / 2, m, m, 0.28 * m);
      ctx.fillStyle = palette.accent;
      ctx.fill();
      ctx.font = sectionFont(700, 0.58 * m, font);
      ctx.textAlign = "center";
      ctx.textBaseline = "middle";
      ctx.fillStyle = contrastColour(palette.accent);
      ctx.fillText(String(k + 1), 0, 0);
      return;
    case "check":
      ctx.beginPath();
      ctx.arc(0, 0, m / 2, 0, 2 * Math.PI);
      ctx.fillStyle = rgba(palette.accent, 0.18);
      ctx.fill();
      ctx.beginPath();
      ctx.moveTo(-0.24 * m, 0.02 * m);
      ctx.lineTo(-0.06 * m, 0.2 * m);
      ctx.lineTo(0.26 * m, -0.18 * m);
      stroke();
      return;
    case "arrow":
      ctx.beginPath();
      ctx.moveTo(-0.3 * m, 0);
      ctx.lineTo(0.3 * m, 0);
      ctx.moveTo(0.05 * m, -0.25 * m);
      ctx.lineTo(0.3 * m, 0);
      ctx.lineTo(0.05 * m, 0.25 * m);
      stroke();
      return;
    case "dash":
      roundRectPath(ctx, -0.35 * m, -0.07 * m, 0.7 * m, 0.14 * m, 0.07 * m);
      ctx.fillStyle = palette.accent;
      ctx.fill();
      return;
    default:
      ctx.beginPath();
      ctx.arc(0, 0, 0.3 * m, 0, 2 * Math.PI);
      ctx.fillStyle = palette.accent;
      ctx.fill();
  }
}

/** Always left-aligned in the content box. */
export const drawList: KindDrawer = (ctx, _W, _H, s, palette, c, B) => {
  const R = sectionState.R;
  const h = 0.075 * R;
  let y = B.y + 0.6 * h;
  if (s.badge) {
    drawBadge(ctx, s.badge, B.x, y - 0.1 * h, 0.024 * R, palette, "left", progress(c, 0, 0.5));
    y += 0.75 * h;
  }
  if (s.title) y += headingParagraph(ctx, s, palette, s.title, B.x, y, h, B.w, "left", progress(c, 0, 0.6), 1.1) + 0.5 * h;
  const items = nonBlank(s.items);
  const b = itemSize(0.052 * R, B.y + B.h - y, items.length, 1.55);
  const m = 0.62 * b;
  const indent = 1.9 * m;
  const anim = s.anim === "letters" || s.anim === "typewriter" ? s.anim : "rise";
  ctx.font = sectionFont(600, b, s.font);
  y += 0.8 * b;
  items.forEach((item, k) => {
    const lines = wrapText(ctx, item, B.w - indent).length;
    const q = progress(c, 0.35 + 0.28 * k, 0.55);
    if (q > 0) {
      ctx.save();
      popAbout(ctx, q, B.x + m / 2, y);
      ctx.translate(B.x + m / 2, y);
      drawBullet(ctx, s.bullet, k, m, palette, s.font);
      ctx.restore();
      ctx.font = sectionFont(600, b, s.font);
      drawAnimatedParagraph(ctx, item, B.x + indent, y, b, B.w - indent, palette.text, "left", anim, q, 1.2);
    }
    y += Math.max(1.55 * b, lines * 1.2 * b + 0.4 * b);
  });
};

export const drawSteps: KindDrawer = (ctx, W, H, s, palette, c, B) => {
  const R = sectionState.R;
  const hs = 0.07 * R;
  headingParagraph(
    ctx,
    s,
    palette,
    s.title,
    anchorX(W, s.textAlign),
    B.y + 0.8 * hs,
    hs,
    B.w,
    s.textAlign,
    progress(c, 0, 0.6),
    1.1,
  );
  const items = nonBlank(s.items);
  const n = Math.max(1, items.length);
  const slot = B.w / n;
  const r = Math.min(0.055 * R, slot / 3.2);
  const ly = 0.56 * H;
  const [x0, x1] = [B.x + slot / 2, B.x + B.w - slot / 2];
  ctx.save();
  ctx.lineCap = "round";
  ctx.lineWidth = Math.max(2, 0.006 * R);
  ctx.beginPath();
  ctx.moveTo(x0, ly);
  ctx.lineTo(x1, ly);
  ctx.strokeStyle = rgba(palette.text, 0.14);
  ctx.stroke();
  const q = n === 1 ? 1 : progress(c, 0.3, 0.3 * (n - 1) + 0.5);
  const reach = easeOutCubic(q);
  if (reach > 0) {
    ctx.beginPath();
    ctx.moveTo(x0, ly);
    ctx.lineTo(x0 + (x1 - x0) * reach, ly);
    ctx.strokeStyle = palette.accent;
    ctx.stroke();
  }
  ctx.restore();
  const label = 0.04 * R;
  for (let j = 0; j < n; j++) {
    const qj = progress(c, 0.3 + 0.3 * j, 0.5);
    if (!(qj > 0)) continue;
    const cx = B.x + slot * (j + 0.5);
    const grow = easeOutBack(qj);
    ctx.save();
    mulAlpha(ctx, unit(2 * qj));
    ctx.beginPath();
    ctx.arc(cx, ly, 1.3 * r * grow, 0, 2 * Math.PI);
    ctx.fillStyle = rgba(palette.accent, 0.14);
    ctx.fill();
    ctx.save();
    ctx.shadowColor = rgba(palette.accent, 0.3);
    ctx.shadowBlur = 0.6 * r;
    ctx.beginPath();
    ctx.arc(cx, ly, r * grow, 0, 2 * Math.PI);
    ctx.fillStyle = palette.accent;
    ctx.fill();
    ctx.restore();
    ctx.font = sectionFont(700, 1.05 * r * grow, s.font);
    ctx.textAlign = "center";
    ctx.fillStyle = contrastColour(palette.accent);
    ctx.fillText(String(j + 1), cx, ly);
    ctx.restore();
    if (items[j]) {
      ctx.font = sectionFont(700, label, s.font);
      drawAnimatedParagraph(
        ctx,
        items[j],
        cx,
        ly + 1.5 * r + 1.2 * label,
        label,
        0.9 * slot,
        palette.text,
        "center",
        "rise",
        qj,
        1.2,
      );
    }
  }
};

/** The tick's two legs relative to the box's left and the line's centre, drawn up to f. */
function tickPath(ctx: Ctx2D, x: number, y: number, u: number, f: number): void {
  const p = [
    [0.25, 0.02],
    [0.42, 0.22],
    [0.76, -0.22],
  ].map(([a, b]) => [x + a * u, y + b * u]);
  ctx.beginPath();
  ctx.moveTo(p[0][0], p[0][1]);
  const first = Math.min(1, f / 0.4);
  ctx.lineTo(p[0][0] + (p[1][0] - p[0][0]) * first, p[0][1] + (p[1][1] - p[0][1]) * first);
  if (f > 0.4) {
    const second = (f - 0.4) / 0.6;
    ctx.lineTo(p[1][0] + (p[2][0] - p[1][0]) * second, p[1][1] + (p[2][1] - p[1][1]) * second);
  }
}

/** When checklist item k appears, is ticked and is struck through (content seconds). */
export function checklistTimes(k: number): { appear: number; tick: number; strike: number } {
  return { appear: 0.3 + 0.22 * k, tick: 0.9 + 0.45 * k, strike: 1.25 + 0.45 * k };
}

export const drawChecklist: KindDrawer = (ctx, W, _H, s, palette, c, B) => {
  const R = sectionState.R;
  const h = 0.07 * R;
  let y = B.y + 0.6 * h;
  if (s.title)
    y +=
      headingParagraph(ctx, s, palette, s.title, anchorX(W, s.textAlign), y, h, B.w, s.textAlign, progress(c, 0, 0.6), 1.1) +
      0.5 * h;
  const items = nonBlank(s.items);
  const b = itemSize(0.05 * R, B.y + B.h - y, items.length, 1.6);
  const u = 0.9 * b;
  const tx = B.x + 1.6 * u;
  const room = B.x + B.w - tx;
  y += 0.8 * b;
  items.forEach((item, k) => {
    ctx.font = sectionFont(600, b, s.font);
    const lines = wrapText(ctx, item, room);
    const at = checklistTimes(k);
    const a = progress(c, at.appear, 0.45);
    const t = progress(c, at.tick, 0.35);
    if (a > 0) {
      ctx.save();
      mulAlpha(ctx, easeOutCubic(a));
      roundRectPath(ctx, B.x, y - u / 2, u, u, 0.22 * u);
      ctx.fillStyle = t > 0 ? rgba(palette.accent, 0.15 + 0.85 * easeOutCubic(t)) : palette.card;
      ctx.fill();
      ctx.strokeStyle = t > 0 ? palette.accent : rgba(palette.text, 0.3);
      ctx.lineWidth = Math.max(1.5, 0.08 * u);
      ctx.stroke();
      if (t > 0) {
        tickPath(ctx, B.x, y, u, easeOutCubic(t));
        ctx.strokeStyle = contrastColour(palette.accent);
        ctx.lineWidth = Math.max(2, 0.14 * u);
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        ctx.stroke();
      }
      ctx.restore();
      const colour = t >= 1 ? palette.dim : palette.text;
      drawAnimatedParagraph(ctx, item, tx, y, b, room, colour, "left", "rise", a, 1.2);
      const strike = progress(c, at.strike, 0.3);
      if (strike > 0) {
        ctx.font = sectionFont(600, b, s.font);
        const w = Math.min(ctx.measureText(lines[0]).width, room) * strike;
        ctx.fillStyle = rgba(palette.dim, 0.8);
        const thick = Math.max(1, 0.06 * b);
        ctx.fillRect(tx, y - thick / 2, w, thick);
      }
    }
    y += Math.max(1.6 * b, lines.length * 1.2 * b + 0.45 * b);
  });
};
