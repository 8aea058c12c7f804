// A cover that hides a region (pixels, blur, a plate or a dark fill) and then clears it with a
// wipe, blinds, an iris, a dissolve or a pop; reversed, the region is clear first and covered at
// the end.
import { easeOutBack } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import { fillGlowText } from "../text/glow";
import { fontSpec } from "../text/font";
import { roundRectPath } from "../text/path";
import type { Ctx2D, Rect } from "../types";
import type { EffectCall } from "./drawer";
import { regionRect, unitOf, type PictureGeometry } from "./geometry";
import { cellsMeeting, drawGrownRegion, grown, scaledAbout, visiblePart } from "./lift";
import { revealSeed, signedHash } from "./noise";
import { regionSource } from "./picture";

/** How far the region is cleared at t: 0 covered … 1 clear. */
export function revealProgress(e: Pick<Effect, "start" | "end" | "transition" | "phase" | "reverse">, t: number): number {
  const D = Math.max(0.05, e.end - e.start);
  const y = Math.min(Math.max(0.05, e.transition), D);
  const E = e.start + clamp01(e.phase) * (D - y);
  const q = clamp01((t - E) / y);
  return e.reverse ? 1 - q : q;
}

/** Begins the path of the part of R still covered at q (after a clip to R). */
function coveredPath(ctx: Ctx2D, e: Effect, g: PictureGeometry, R: Rect, V: Rect, q: number): void {
  const { x, y, w, h } = R;
  ctx.beginPath();
  switch (e.direction) {
    case "left":
      return ctx.rect(x + w * q, y, w * (1 - q), h);
    case "right":
      return ctx.rect(x, y, w * (1 - q), h);
    case "up":
      return ctx.rect(x, y + h * q, w, h * (1 - q));
    case "down":
      return ctx.rect(x, y, w, h * (1 - q));
    case "blinds": {
      const slat = h / 8;
      for (let i = 0; i < 8; i++) ctx.rect(x, y + i * slat + slat * q, w, slat * (1 - q));
      return;
    }
    case "dissolve": {
      const m = unitOf(g);
      const cols = Math.max(4, Math.round(w / (0.03 * m)));
      const rows = Math.max(3, Math.round(h / (0.03 * m)));
      const [cw, ch] = [w / cols, h / rows];
      const seed = revealSeed(e.id);
      // The grid is anchored on all of R; only the cells on the card are visited.
      const [j0, j1] = cellsMeeting(x, cw, cols, V.x, V.x + V.w);
      const [i0, i1] = cellsMeeting(y, ch, rows, V.y, V.y + V.h);
      for (let i = i0; i <= i1; i++)
        for (let j = j0; j <= j1; j++)
          if ((signedHash(seed + 131 * i + 17 * j) + 1) / 2 >= q)
            ctx.rect(x + j * cw - 0.25, y + i * ch - 0.25, cw + 0.5, ch + 0.5);
      return;
    }
    case "pop": {
      const s = scaledAbout(R, Math.abs(1 - 0.999 * easeOutBack(q)));
      return ctx.rect(s.x, s.y, s.w, s.h);
    }
    default: {
      // The iris: R less a growing circle, wound against the rectangle so that it cuts a hole.
      ctx.rect(x, y, w, h);
      const radius = (q * Math.hypot(w, h)) / 2;
      if (radius > 0) {
        ctx.moveTo(x + w / 2 + radius, y + h / 2);
        ctx.arc(x + w / 2, y + h / 2, radius, 0, 2 * Math.PI, true);
      }
    }
  }
}

const PIXEL_GRID = "effects.reveal.pixels";

function drawCover(ctx: Ctx2D, e: Effect, call: EffectCall, R: Rect, V: Rect): void {
  const { geometry: g, source, env } = call;
  const m = unitOf(g);
  switch (e.mode) {
    case "blur": {
      const b = Math.max(4, (0.02 + 0.06 * clamp01(e.scale)) * m);
      ctx.save();
      ctx.filter = `blur(${b.toFixed(1)}px)`;
      drawGrownRegion(ctx, e, g, source, R, 2 * b);
      ctx.restore();
      return;
    }
    case "solid": {
      ctx.fillStyle = e.color;
      ctx.fillRect(R.x, R.y, R.w, R.h);
      // Lines x + y = c every 0.02 m from R's left-top corner; only those crossing the card.
      const step = 0.02 * m;
      const c0 = R.x + R.y - R.h;
      const [first, last] = cellsMeeting(
        c0,
        step,
        Math.floor((R.w + 2 * R.h) / step) + 1,
        V.x + V.y - step,
        V.x + V.w + V.y + V.h,
      );
      if (last < first) return;
      ctx.save();
      ctx.globalAlpha *= 0.12;
      ctx.strokeStyle = e.textColor;
      ctx.lineWidth = 1;
      ctx.beginPath();
      for (let i = first; i <= last; i++) {
        const d = -R.h + i * step;
        ctx.moveTo(R.x + d, R.y);
        ctx.lineTo(R.x + d - R.h, R.y + R.h);
      }
      ctx.stroke();
      ctx.restore();
      return;
    }
    case "dim":
      ctx.fillStyle = `rgba(0,0,0,${0.55 + 0.4 * clamp01(e.scale)})`;
      ctx.fillRect(R.x, R.y, R.w, R.h);
      return;
    default: {
      const B = Math.max(4, (0.01 + 0.05 * clamp01(e.scale)) * m);
      const cols = Math.max(2, Math.round(R.w / B));
      const rows = Math.max(2, Math.round(R.h / B));
      const [cw, ch] = [R.w / cols, R.h / rows];
      const [j0, j1] = cellsMeeting(R.x, cw, cols, V.x, V.x + V.w);
      const [i0, i1] = cellsMeeting(R.y, ch, rows, V.y, V.y + V.h);
      const [nj, ni] = [j1 - j0 + 1, i1 - i0 + 1];
      if (nj < 1 || ni < 1) return;
      const grid = env.scratch(PIXEL_GRID, nj, ni);
      if (!grid) {
        // Never show what the cover hides: without a work canvas it is a dark plate.
        ctx.fillStyle = "rgba(0,0,0,0.95)";
        ctx.fillRect(R.x, R.y, R.w, R.h);
        return;
      }
      const s = regionSource(e, g);
      const [scw, sch] = [s.w / cols, s.h / rows];
      const p = grid.ctx;
      p.save();
      p.setTransform(1, 0, 0, 1, 0, 0);
      p.globalAlpha = 1;
      p.globalCompositeOperation = "copy";
      p.filter = "none";
      p.imageSmoothingEnabled = true;
      p.drawImage(source, s.x + j0 * scw, s.y + i0 * sch, nj * scw, ni * sch, 0, 0, nj, ni);
      p.restore();
      ctx.save();
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(grid.canvas, 0, 0, nj, ni, R.x + j0 * cw, R.y + i0 * ch, nj * cw, ni * ch);
      ctx.restore();
    }
  }
}

function drawLabel(ctx: Ctx2D, e: Effect, R: Rect, m: number, q: number): void {
  const label = e.text.trim();
  if (label === "" || !(q < 0.6)) return;
  const f = Math.max(11, Math.min(0.35 * R.h, 0.04 * m));
  const [cx, cy] = [R.x + R.w / 2, R.y + R.h / 2 + 0.03 * f];
  ctx.save();
  ctx.globalAlpha *= 1 - q / 0.6;
  ctx.font = fontSpec(800, f, "manrope");
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  if (e.mode !== "solid") {
    const pw = ctx.measureText(label).width + 1.2 * f;
    ctx.fillStyle = "rgba(17,17,17,0.72)";
    roundRectPath(ctx, cx - pw / 2, cy - 0.8 * f, pw, 1.6 * f, 0.8 * f);
    ctx.fill();
  }
  fillGlowText(ctx, label, cx, cy, e.mode === "solid" ? e.textColor : "#ffffff", 0, "#000000", 0, f);
  ctx.restore();
}

/** Drawn through the reveal's whole span: its cover hides the region before the reveal moment. */
export function drawReveal(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, t } = call;
  const R = regionRect(e, g);
  if (!(R.w >= 2 && R.h >= 2)) return;
  const m = unitOf(g);
  const q = revealProgress(e, t);
  const V = visiblePart(R, g);
  if (q < 0.999 && V) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(R.x, R.y, R.w, R.h);
    ctx.clip();
    // Non-zero winding: the dissolve's cells overlap by half a pixel so that no seams show.
    coveredPath(ctx, e, g, R, V, q);
    ctx.clip();
    drawCover(ctx, e, call, R, V);
    drawLabel(ctx, e, R, m, q);
    ctx.restore();
  }
  const glow = q > 0 && q < 1 ? clamp01(e.flash) * Math.sin(Math.PI * q) : 0;
  if (glow > 0.01) {
    ctx.save();
    ctx.globalAlpha *= 0.9 * glow;
    ctx.strokeStyle = e.color;
    ctx.lineWidth = Math.max(2, 0.01 * m);
    for (const i of [3, 2, 1]) {
      ctx.globalAlpha *= 0.7;
      const r = grown(R, i * 0.004 * m);
      roundRectPath(ctx, r.x, r.y, r.w, r.h, 0.01 * m);
      ctx.stroke();
    }
    ctx.restore();
  }
  if (e.outline && q < 1) {
    ctx.save();
    ctx.globalAlpha = Math.min(1, ctx.globalAlpha + 0.7 * (1 - q));
    ctx.strokeStyle = e.color;
    ctx.lineWidth = Math.max(1.5, 0.003 * m);
    roundRectPath(ctx, R.x, R.y, R.w, R.h, 0.008 * m);
    ctx.stroke();
    ctx.restore();
  }
}
