// A social post card: avatar, name with its verified mark, handle, text and reactions.
import { clamp01 } from "../../../../base/math";
import { wrapText } from "../../../text/wrap";
import type { Ctx2D } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { drawAvatar } from "../media";
import { drawAnimatedLine } from "../motion";
import { sectionState } from "../state";
import { isLightPalette, rgba, sectionFont } from "../util";
import { blockEntrance, cardPlate, mediaPicture, progress, share, withEntrance } from "./common";
import { withEmoji } from "./emoji";

/** How liked the heart is at content time c: 0 before 1.3 s, rising to 1 over 0.35 s. */
export const heartLiked = (c: number): number => clamp01((c - 1.3) / 0.35);

/** The heart of icon size s with its origin 0.42·s above the row's centre line. */
function heartPath(ctx: Ctx2D, x: number, rowY: number, s: number): void {
  const y = rowY - 0.42 * s;
  ctx.beginPath();
  ctx.moveTo(x, y + 0.35 * s);
  ctx.bezierCurveTo(x, y - 0.1 * s, x - 0.5 * s, y - 0.1 * s, x - 0.5 * s, y + 0.15 * s);
  ctx.bezierCurveTo(x - 0.5 * s, y + 0.45 * s, x, y + 0.65 * s, x, y + 0.85 * s);
  ctx.bezierCurveTo(x, y + 0.65 * s, x + 0.5 * s, y + 0.45 * s, x + 0.5 * s, y + 0.15 * s);
  ctx.bezierCurveTo(x + 0.5 * s, y - 0.1 * s, x, y - 0.1 * s, x, y + 0.35 * s);
  ctx.closePath();
}

function bubblePath(ctx: Ctx2D, x: number, y: number, s: number): void {
  const [w, h] = [0.9 * s, 0.72 * s];
  const [l, t] = [x - w / 2, y - h / 2 - 0.06 * s];
  const r = 0.3 * s;
  ctx.beginPath();
  ctx.moveTo(l + r, t);
  ctx.arcTo(l + w, t, l + w, t + h, r);
  ctx.arcTo(l + w, t + h, l, t + h, r);
  ctx.lineTo(l + 0.38 * w, t + h);
  ctx.lineTo(l + 0.12 * w, t + h + 0.2 * s);
  ctx.lineTo(l + 0.18 * w, t + h);
  ctx.arcTo(l, t + h, l, t, r);
  ctx.arcTo(l, t, l + w, t, r);
  ctx.closePath();
}

function sharePath(ctx: Ctx2D, x: number, y: number, s: number): void {
  ctx.beginPath();
  ctx.moveTo(x - 0.4 * s, y - 0.02 * s);
  ctx.lineTo(x - 0.4 * s, y + 0.4 * s);
  ctx.lineTo(x + 0.4 * s, y + 0.4 * s);
  ctx.lineTo(x + 0.4 * s, y - 0.02 * s);
  ctx.moveTo(x, y + 0.15 * s);
  ctx.lineTo(x, y - 0.45 * s);
  ctx.moveTo(x - 0.22 * s, y - 0.23 * s);
  ctx.lineTo(x, y - 0.45 * s);
  ctx.lineTo(x + 0.22 * s, y - 0.23 * s);
}

/** A sixteen-point rosette in blue with a white tick. */
function verifiedMark(ctx: Ctx2D, cx: number, cy: number, ns: number): void {
  const outer = 0.36 * ns;
  const inner = 0.88 * outer;
  ctx.save();
  ctx.beginPath();
  for (let k = 0; k < 32; k++) {
    const r = k % 2 === 0 ? outer : inner;
    const a = -Math.PI / 2 + (k * Math.PI) / 16;
    if (k === 0) ctx.moveTo(cx + r * Math.cos(a), cy + r * Math.sin(a));
    else ctx.lineTo(cx + r * Math.cos(a), cy + r * Math.sin(a));
  }
  ctx.closePath();
  ctx.fillStyle = "#3b82f6";
  ctx.fill();
  ctx.beginPath();
  ctx.moveTo(cx - 0.38 * outer, cy + 0.02 * outer);
  ctx.lineTo(cx - 0.1 * outer, cy + 0.3 * outer);
  ctx.lineTo(cx + 0.4 * outer, cy - 0.28 * outer);
  ctx.strokeStyle = "#ffffff";
  ctx.lineWidth = Math.max(1, 0.2 * outer);
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  ctx.stroke();
  ctx.restore();
}

export const drawPost: KindDrawer = (ctx, W, H, s, palette, c, _box, env) => {
  const R = sectionState.R;
  const light = isLightPalette(palette);
  const [cardFill, ink, muted] = light ? ["#ffffff", "#141414", "#6b6963"] : ["#17181d", "#f2f2f4", "#8c8d96"];
  const cw = Math.min(0.9 * W, Math.max(0.6 * W, 1.1 * R));
  const pad = 0.05 * cw;
  const [bs, ns, ar] = [0.036 * R, 0.034 * R, 0.045 * R];
  const bodyFont = withEmoji(sectionFont(500, bs, s.font));
  ctx.font = bodyFont;
  const lines = s.body ? wrapText(ctx, s.body, cw - 2 * pad) : [];
  const ch = pad + 2 * ar + 0.9 * bs + lines.length * 1.35 * bs + 0.8 * bs + 2.6 * ns + pad;
  const [x, y] = [(W - cw) / 2, (H - ch) / 2];
  const st = blockEntrance(s, progress(c, 0, 0.6));
  const radius = Math.min(W, H) * Math.max(0.012, share(s.cardRadius, 0.03));
  withEntrance(ctx, st, W / 2, H / 2, { x, y, w: cw, h: ch }, 0.15 * R, (g) => {
    cardPlate(g, x, y, cw, ch, radius, "solid", cardFill, palette, 0.7);
    const [acx, acy] = [x + pad + ar, y + pad + ar];
    drawAvatar(g, mediaPicture(env, s, 0), acx, acy, ar, palette, s.title);
    const tx = acx + 1.5 * ar;
    g.textAlign = "left";
    g.font = sectionFont(700, ns, s.font);
    g.fillStyle = ink;
    const nameY = s.subtitle ? acy - 0.6 * ns : acy;
    g.fillText(s.title, tx, nameY);
    if (s.verified) verifiedMark(g, tx + g.measureText(s.title).width + 0.55 * ns, nameY, ns);
    if (s.subtitle) {
      g.font = sectionFont(500, 0.9 * ns, s.font);
      g.fillStyle = muted;
      g.fillText(s.subtitle, tx, acy + 0.65 * ns);
    }
    g.font = bodyFont;
    const top = y + pad + 2 * ar + 0.9 * bs;
    lines.forEach((line, i) =>
      drawAnimatedLine(g, line, x + pad, top + (i + 0.5) * 1.35 * bs, bs, ink, "left", "fade", progress(c, 0.35 + 0.08 * i, 0.4)),
    );
    const dy = top + lines.length * 1.35 * bs + 0.8 * bs;
    g.fillStyle = rgba(ink, 0.1);
    g.fillRect(x + pad, Math.round(dy), cw - 2 * pad, 1);
    drawReactions(g, x + pad, dy + 1.5 * ns, 0.95 * ns, s.items, c, muted);
  });
};

function drawReactions(ctx: Ctx2D, left: number, y: number, is: number, counts: readonly string[], c: number, muted: string) {
  const l = heartLiked(c);
  const liked = c >= 1.3;
  ctx.save();
  ctx.lineWidth = Math.max(1.5, 0.12 * is);
  ctx.lineJoin = "round";
  ctx.lineCap = "round";
  ctx.font = sectionFont(600, 0.9 * is, "manrope");
  ctx.textAlign = "left";
  let x = left + is / 2;
  for (let k = 0; k < 3; k++) {
    const colour = k === 0 && liked ? "#f43f5e" : muted;
    ctx.save();
    if (k === 0) {
      const beat = 1 + 0.35 * Math.sin(l * Math.PI);
      ctx.translate(x, y);
      ctx.scale(beat, beat);
      ctx.translate(-x, -y);
      heartPath(ctx, x, y, is);
      if (liked) {
        ctx.fillStyle = colour;
        ctx.fill();
      } else {
        ctx.strokeStyle = colour;
        ctx.stroke();
      }
    } else {
      (k === 1 ? bubblePath : sharePath)(ctx, x, y, is);
      ctx.strokeStyle = colour;
      ctx.stroke();
    }
    ctx.restore();
    const count = counts[k] ?? "";
    ctx.fillStyle = colour;
    const cx = x + 0.9 * is;
    if (count) ctx.fillText(count, cx, y);
    x = cx + (count ? ctx.measureText(count).width : 0) + 2.2 * is;
  }
  ctx.restore();
}
