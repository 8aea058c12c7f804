// What moves behind a card: patterns over the background and decorations. Every position comes
// from hashes of an index and the running time, so no particle state is kept between frames.
import { clamp01 } from "../../../base/math";
import { decorationColours } from "../../../model/sectionLooks";
import type { RenderEnv } from "../../env";
import type { Ctx2D } from "../../types";
import { hashB, mod, rgba, unit, type SectionPalette } from "./util";

const TAU = 2 * Math.PI;
const GRAIN = 128;

/** The grain tile's grey levels, one per pixel in row order. */
export function sectionGrainLevels(): Uint8Array {
  const levels = new Uint8Array(GRAIN * GRAIN);
  for (let i = 0; i < levels.length; i++) levels[i] = 100 + Math.floor(hashB(4 * i) * 110);
  return levels;
}

export function drawPattern(
  ctx: Ctx2D,
  W: number,
  H: number,
  key: string,
  amount: number,
  palette: SectionPalette,
  time: number,
  env: RenderEnv,
): void {
  const a = clamp01(amount);
  if (key === "none" || !(a > 0.005)) return;
  const s = Math.min(W, H);
  ctx.save();
  switch (key) {
    case "vignette": {
      const g = ctx.createRadialGradient(W / 2, H / 2, 0.35 * s, W / 2, H / 2, Math.hypot(W, H) / 2);
      g.addColorStop(0, "rgba(0,0,0,0)");
      g.addColorStop(1, rgba("#000000", 0.85 * a));
      ctx.fillStyle = g;
      ctx.fillRect(0, 0, W, H);
      break;
    }
    case "dots": {
      const pitch = 0.045 * s;
      const r = 0.003 * s;
      ctx.beginPath();
      for (let y = pitch / 2; y < H; y += pitch)
        for (let x = pitch / 2; x < W; x += pitch) {
          ctx.moveTo(x + r, y);
          ctx.arc(x, y, r, 0, TAU);
        }
      ctx.fillStyle = rgba(palette.text, 0.22 * a);
      ctx.fill();
      break;
    }
    case "grid": {
      const pitch = 0.08 * s;
      ctx.beginPath();
      for (let x = pitch; x < W; x += pitch) {
        ctx.moveTo(x, 0);
        ctx.lineTo(x, H);
      }
      for (let y = pitch; y < H; y += pitch) {
        ctx.moveTo(0, y);
        ctx.lineTo(W, y);
      }
      ctx.lineWidth = 1;
      ctx.strokeStyle = rgba(palette.text, 0.14 * a);
      ctx.stroke();
      break;
    }
    case "noise": {
      const tile = env.scratch("section-grain", GRAIN, GRAIN);
      if (!tile) break;
      if (tile.fresh) {
        const pixels = tile.ctx.createImageData(GRAIN, GRAIN);
        sectionGrainLevels().forEach((v, i) => pixels.data.set([v, v, v, 255], i * 4));
        tile.ctx.putImageData(pixels, 0, 0);
      }
      const pattern = ctx.createPattern(tile.canvas, "repeat");
      if (!pattern) break;
      const n = Math.floor(12 * time);
      const [ox, oy] = [-Math.floor(hashB(n) * GRAIN), -Math.floor(hashB(n + 7) * GRAIN)];
      ctx.globalCompositeOperation = "overlay";
      ctx.globalAlpha = unit(ctx.globalAlpha * 0.55 * a);
      ctx.translate(ox, oy);
      ctx.fillStyle = pattern;
      ctx.fillRect(-ox, -oy, W, H);
      break;
    }
    case "rays": {
      const step = TAU / 14;
      const reach = Math.hypot(W, H);
      ctx.globalCompositeOperation = "soft-light";
      ctx.translate(W / 2, 0.1 * H);
      ctx.rotate(0.05 * time);
      ctx.beginPath();
      for (let b = 0; b < 14; b++) {
        ctx.moveTo(0, 0);
        ctx.arc(0, 0, reach, b * step, b * step + step / 2);
        ctx.closePath();
      }
      ctx.fillStyle = rgba("#ffffff", 0.35 * a);
      ctx.fill();
      break;
    }
    case "stripes": {
      const pitch = 0.06 * s;
      ctx.beginPath();
      for (let x = -H - mod(time * s * 0.04, pitch); x < W; x += pitch) {
        ctx.moveTo(x, 0);
        ctx.lineTo(x + H, H);
      }
      ctx.lineWidth = 0.35 * pitch;
      ctx.strokeStyle = rgba(palette.text, 0.1 * a);
      ctx.stroke();
      break;
    }
  }
  ctx.restore();
}

/** The decoration colour of index i: the list's entry i mod 6. */
const listColour = (i: number): string => decorationColours[mod(i, decorationColours.length)];

export function drawDecoration(
  ctx: Ctx2D,
  W: number,
  H: number,
  key: string,
  amount: number,
  palette: SectionPalette,
  R: number,
  time: number,
): void {
  const a = clamp01(amount);
  if (key === "none" || !(a > 0.005)) return;
  const s = Math.min(W, H);
  const tau = time;
  ctx.save();
  switch (key) {
    case "blobs":
      ctx.globalCompositeOperation = "screen";
      for (let h = 0; h < 4; h++) {
        const x = W * (0.5 + 0.42 * Math.sin(tau * (0.11 + 0.03 * h) + 1.7 * h));
        const y = H * (0.5 + 0.38 * Math.cos(tau * (0.13 + 0.02 * h) + 2.3 * h));
        const r = s * (0.35 + 0.12 * Math.sin(0.2 * tau + h));
        const colour = h === 0 ? palette.accent : listColour(h);
        const g = ctx.createRadialGradient(x, y, 0, x, y, r);
        g.addColorStop(0, rgba(colour, 0.55 * a));
        g.addColorStop(1, rgba(colour, 0));
        ctx.fillStyle = g;
        ctx.fillRect(0, 0, W, H);
      }
      break;
    case "rings": {
      const diag = Math.hypot(W, H);
      ctx.strokeStyle = rgba(palette.accent, 0.5 * a);
      ctx.lineWidth = Math.max(1, 0.004 * s);
      for (let k = 0; k < 7; k++) {
        const b = mod(0.09 * tau + k / 7, 1);
        ctx.globalAlpha = unit((1 - b) * 0.9 * a);
        ctx.beginPath();
        ctx.arc(0.85 * W, 0.2 * H, b * diag, 0, TAU);
        ctx.stroke();
      }
      break;
    }
    case "confetti": {
      const p = 0.012 * s;
      ctx.globalAlpha = unit(0.85 * a);
      const count = Math.round(40 + 80 * a);
      for (let b = 0; b < count; b++) {
        const u = 0.06 + 0.08 * hashB(3 * b);
        const y = mod(hashB(b) + tau * u, 1.1) * 1.1 * H - 0.05 * R;
        const x = (hashB(7 * b + 1) + 0.02 * Math.sin(0.8 * tau + b)) * W;
        const h = Math.max(1, 0.7 * p * Math.abs(Math.cos(3 * tau + b)));
        ctx.save();
        ctx.translate(x, y);
        ctx.rotate(tau * (1 + hashB(11 * b)) + b);
        ctx.fillStyle = listColour(b);
        ctx.fillRect(-0.6 * p, -h / 2, 1.2 * p, h);
        ctx.restore();
      }
      break;
    }
    case "particles": {
      const count = Math.round(30 + 60 * a);
      for (let k = 0; k < count; k++) {
        const y = (1 - mod(hashB(k) + tau * (0.03 + 0.05 * hashB(5 * k)), 1)) * H;
        const x = (hashB(3 * k + 2) + 0.01 * Math.sin(0.6 * tau + k)) * W;
        const r = s * (0.002 + 0.006 * hashB(9 * k));
        const m = 0.5 + 0.5 * Math.sin(tau * (1.5 + hashB(k)) + k);
        const g = ctx.createRadialGradient(x, y, 0, x, y, 4 * r);
        g.addColorStop(0, rgba(palette.accent, 0.9 * a * m));
        g.addColorStop(0.4, rgba(palette.accent, 0.35 * a * m));
        g.addColorStop(1, rgba(palette.accent, 0));
        ctx.fillStyle = g;
        ctx.beginPath();
        ctx.arc(x, y, 4 * r, 0, TAU);
        ctx.fill();
      }
      break;
    }
    case "bubbles": {
      const count = Math.round(10 + 18 * a);
      ctx.strokeStyle = rgba(palette.text, 0.35 * a);
      ctx.lineWidth = Math.max(1, 0.003 * s);
      for (let k = 0; k < count; k++) {
        const u = mod(hashB(k) + tau * (0.04 + 0.05 * hashB(5 * k)), 1);
        const y = (1.1 - 1.2 * u) * H;
        const x = (hashB(3 * k + 2) + 0.02 * Math.sin(0.7 * tau + k)) * W;
        ctx.globalAlpha = unit((1 - u) * a);
        ctx.beginPath();
        ctx.arc(x, y, s * (0.02 + 0.06 * hashB(9 * k)), 0, TAU);
        ctx.stroke();
      }
      break;
    }
    case "shapes": {
      const count = Math.round(8 + 10 * a);
      ctx.globalAlpha = unit(0.7 * a);
      ctx.lineWidth = Math.max(2, 0.006 * s);
      ctx.lineCap = "round";
      ctx.lineJoin = "round";
      for (let k = 0; k < count; k++) drawShape(ctx, k, W, H, s, tau, k % 3 === 0 ? palette.accent : listColour(k));
      break;
    }
  }
  ctx.restore();
}

function drawShape(ctx: Ctx2D, k: number, W: number, H: number, s: number, tau: number, colour: string): void {
  const g = s * (0.03 + 0.05 * hashB(6 * k));
  const x = (0.9 * hashB(2 * k + 1) + 0.05) * W + Math.sin(0.5 * tau + k) * 0.4 * g;
  const y = (0.9 * hashB(4 * k + 3) + 0.05) * H + Math.cos(0.4 * tau + k) * 0.4 * g;
  ctx.save();
  ctx.translate(x, y);
  ctx.rotate((k % 2 === 1 ? 1 : -1) * 0.3 * tau + k);
  ctx.strokeStyle = colour;
  ctx.fillStyle = colour;
  ctx.beginPath();
  switch (k % 4) {
    case 0:
      ctx.moveTo(0, -g);
      ctx.lineTo(0.87 * g, 0.5 * g);
      ctx.lineTo(-0.87 * g, 0.5 * g);
      ctx.closePath();
      ctx.stroke();
      break;
    case 1:
      ctx.arc(0, 0, 0.5 * g, 0, TAU);
      ctx.fill();
      break;
    case 2:
      for (let j = 0; j <= 12; j++) {
        const [px, py] = [-g + (2 * g * j) / 12, 0.35 * g * Math.sin(1.2 * j)];
        if (j === 0) ctx.moveTo(px, py);
        else ctx.lineTo(px, py);
      }
      ctx.stroke();
      break;
    default:
      ctx.strokeRect(-g / 2, -g / 2, g, g);
  }
  ctx.restore();
}
