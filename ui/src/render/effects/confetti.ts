// A burst of confetti from a point: pieces thrown upward under drag, falling under gravity,
// swaying and tumbling. Every piece is a function of the effect's id and the time.
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import type { Ctx2D } from "../types";
import { recordHit, type FrameCall } from "./drawer";
import { confettiSeed, signedHash } from "./noise";

const PALETTE = ["#4ade80", "#60a5fa", "#f472b6", "#fb923c", "#a78bfa", "#ffffff"];

/** Pieces a burst throws. */
export const confettiPieces = (e: Pick<Effect, "number">): number => Math.min(400, Math.max(10, Math.round(e.number) || 10));

const unit = (v: number) => (signedHash(v) + 1) / 2;

export function drawConfetti(ctx: Ctx2D, e: Effect, call: FrameCall): void {
  const { W, H, t } = call;
  const c = Math.min(W, H);
  const [ox, oy] = [e.lx * W, e.ly * H];
  recordHit(call, e, { x: ox - 0.03 * c, y: oy - 0.03 * c, w: 0.06 * c, h: 0.06 * c });
  const el = t - e.start;
  const span = Math.max(0.3, e.end - e.start);
  // The burst ignores the envelope: it is thrown at once and fades over its last quarter.
  const fade = clamp01((e.end - t) / (0.25 * span));
  if (!(fade > 0) || !(el >= 0)) return;
  const n = confettiPieces(e);
  const g = 0.35 + 0.65 * clamp01(e.softness);
  const w = Math.max(3, e.size * c);
  const s = confettiSeed(e.id);
  const travel = (1 - Math.exp(-1.8 * el)) / 1.8;
  const fall = 0.8 * c * el * el;
  ctx.save();
  ctx.globalAlpha *= fade;
  const base = ctx.getTransform();
  for (let i = 0; i < n; i++) {
    const [r1, r2, r3, r4] = [unit(s + i), unit(s + 3 * i + 1), unit(s + 7 * i + 2), unit(s + 11 * i + 3)];
    const theta = -Math.PI / 2 + (r1 - 0.5) * Math.PI * 1.4 * g;
    const distance = c * (0.9 + 1.4 * r2) * travel;
    const y = oy + Math.sin(theta) * distance + fall;
    if (y > H + 2 * w) continue;
    const x = ox + Math.cos(theta) * distance + Math.sin(4 * el + i) * 1.5 * w;
    ctx.setTransform(base);
    ctx.translate(x, y);
    ctx.rotate(el * (2 + 6 * r3) * (r4 > 0.5 ? 1 : -1) + i);
    ctx.fillStyle = i % 3 === 0 ? e.color : PALETTE[i % 6];
    const f = Math.abs(Math.cos(5 * el + i));
    if (r3 > 0.6) {
      ctx.beginPath();
      ctx.arc(0, 0, 0.5 * w * (0.5 + 0.5 * f), 0, 2 * Math.PI);
      ctx.fill();
    } else {
      ctx.fillRect(-0.6 * w, -0.35 * w * f, 1.2 * w, Math.max(1, 0.7 * w * f));
    }
  }
  ctx.restore();
}
