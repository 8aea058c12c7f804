// Lenses on the recording: a magnifying loupe, depth of field round a sharp window, and a
// magnified live copy of a region in a card.
import { easeOutBack } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import { pointerAt } from "../camera/pointer";
import { keptCanvas } from "../filterLayer";
import { roundRectPath } from "../text/path";
import type { Ctx2D, Rect } from "../types";
import { recordHit, type EffectCall } from "./drawer";
import { effectAnchor, pictureMapper, regionRect, unitOf } from "./geometry";
import { strokeCard } from "./lift";
import { aroundHole, clipToPicture, drawRegionCopy, onWholePixels, wholeInside } from "./picture";
import { bevelEdge, discShadow, roundRectInset, softShadow } from "./shadow";
import { shapePath } from "./shapes";

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** The picture pixels a loupe centred on (x, y) with half-size (hw, hh) on the canvas shows. */
export function loupeWindow(call: EffectCall, e: Effect, x: number, y: number, hw: number, hh: number): Rect {
  const g = call.geometry;
  const M = 1.4 + 2.2 * clamp01(e.scale);
  const k = pictureMapper(g).scale;
  const [sw, sh] = [Math.min(hw / M / k, g.vw / 2), Math.min(hh / M / k, g.vh / 2)];
  // Clamped inside the picture: near its edge the view slides instead of showing what lies beyond.
  const px = clamp(g.crop.sx + ((x - g.ox) / g.dw) * g.crop.sw, sw, g.vw - sw);
  const py = clamp(g.crop.sy + ((y - g.oy) / g.dh) * g.crop.sh, sh, g.vh - sh);
  return { x: g.offX + px - sw, y: g.offY + py - sh, w: 2 * sw, h: 2 * sh };
}

export function drawLoupe(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, track, t, timing, source, env } = call;
  const centre = effectAnchor(e, g, track, t);
  if (!centre) return;
  const m = unitOf(g);
  const r = Math.max(10, 0.5 * e.size * m) * easeOutBack(timing.weight);
  if (!(r >= 2)) return;
  const hw = r * (e.shape === "pill" ? 1.7 : 1);
  const lens = { x: centre.x - hw, y: centre.y - r, w: 2 * hw, h: 2 * r };
  recordHit(call, e, lens);
  const view = loupeWindow(call, e, centre.x, centre.y, hw, r);
  ctx.save();
  ctx.globalAlpha *= Math.min(1, 1.5 * timing.weight);
  if (e.shape === "circle") discShadow(ctx, centre.x, centre.y, r, 1);
  else softShadow(ctx, env, lens, 0.2 * r, 1, m);
  ctx.save();
  shapePath(ctx, e.shape, lens.x, lens.y, lens.w, lens.h);
  ctx.clip();
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "high";
  if (view.w > 0 && view.h > 0) ctx.drawImage(source, view.x, view.y, view.w, view.h, lens.x, lens.y, lens.w, lens.h);
  const gloss = ctx.createLinearGradient(lens.x, lens.y, lens.x + 0.6 * lens.w, lens.y + lens.h);
  gloss.addColorStop(0, "rgba(255,255,255,0.18)");
  gloss.addColorStop(0.45, "rgba(255,255,255,0)");
  gloss.addColorStop(1, "rgba(255,255,255,0)");
  ctx.fillStyle = gloss;
  ctx.fillRect(lens.x, lens.y, lens.w, lens.h);
  const shade = ctx.createRadialGradient(centre.x, centre.y, 0.78 * r, centre.x, centre.y, 1.02 * r);
  shade.addColorStop(0, "rgba(0,0,0,0)");
  shade.addColorStop(1, "rgba(0,0,0,0.28)");
  ctx.fillStyle = shade;
  ctx.fillRect(lens.x, lens.y, lens.w, lens.h);
  ctx.restore();
  const O = Math.max(2, 0.07 * r);
  ctx.lineJoin = "round";
  ctx.lineWidth = O;
  ctx.strokeStyle = e.color.trim() === "" ? "#ffffff" : e.color;
  shapePath(ctx, e.shape, lens.x + O / 2, lens.y + O / 2, lens.w - O, lens.h - O);
  ctx.stroke();
  ctx.lineWidth = 1;
  ctx.strokeStyle = "rgba(0,0,0,0.25)";
  shapePath(ctx, e.shape, lens.x + O, lens.y + O, lens.w - 2 * O, lens.h - 2 * O);
  ctx.stroke();
  ctx.restore();
}

const FOCUS_SHARP = "effects.focus.sharp";
const FOCUS_SOFT = "effects.focus.soft";
const FOCUS_HALF = "effects.focus.half";
const FOCUS_MASK = "effects.focus.mask";
const FOCUS_MID = "effects.focus.mid";

/**
 * Everything but a window goes soft and darker. The blur runs on a quarter-size copy of the card
 * (with its edges stretched into a margin, so the blur does not darken the card's border), halved
 * once or twice more for a wide blur, which is then scaled up smoothly to half size, cut out where
 * the window is and doubled pixel for pixel over the sharp picture.
 */
export function drawFocus(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, track, t, timing, source, env } = call;
  if (!(g.dw > 0 && g.dh > 0 && g.crop.sw > 0 && g.crop.sh > 0)) return;
  const weight = timing.weight;
  const m = unitOf(g);
  const qw = Math.max(8, Math.round(g.dw / 4));
  const qh = Math.max(8, Math.round(g.dh / 4));
  const [kx, ky] = [qw / g.dw, qh / g.dh];
  const b = (1.5 + 9 * clamp01(e.scale)) * weight;
  const u = Math.ceil(2 * b) + 2;
  const [W, H] = [qw + 2 * u, qh + 2 * u];
  const sharp = env.scratch(FOCUS_SHARP, W, H);
  if (!sharp) return;

  // The visible crop, its edge columns and rows stretched over the margin (from the source, as a
  // canvas drawn onto itself costs a full copy each time).
  const s = sharp.ctx;
  s.save();
  s.setTransform(1, 0, 0, 1, 0, 0);
  s.globalAlpha = 1;
  s.globalCompositeOperation = "source-over";
  s.filter = "none";
  s.clearRect(0, 0, sharp.canvas.width, sharp.canvas.height);
  const [sx, sy, sw, sh] = [g.offX + g.crop.sx, g.offY + g.crop.sy, g.crop.sw, g.crop.sh];
  s.imageSmoothingEnabled = true;
  s.drawImage(source, sx, sy, sw, sh, u, u, qw, qh);
  s.imageSmoothingEnabled = false;
  const [cw, ch] = [sw / qw, sh / qh];
  const columns: [number, number][] = [
    [sx, 0],
    [sx + sw - cw, u + qw],
  ];
  const rows: [number, number][] = [
    [sy, 0],
    [sy + sh - ch, u + qh],
  ];
  for (const [from, to] of columns) s.drawImage(source, from, sy, cw, sh, to, u, u, qh);
  for (const [from, to] of rows) s.drawImage(source, sx, from, sw, ch, u, to, qw, u);
  for (const [fx, tx] of columns) for (const [fy, ty] of rows) s.drawImage(source, fx, fy, cw, ch, tx, ty, u, u);
  s.restore();

  // A wide blur runs on a copy halved once or twice more, a halving at a time (each then averages
  // whole pixels): a filter costs the same for every pixel it passes, and a blur that wide has no
  // detail the smaller copy would lose.
  const f = b >= 6 ? 4 : b >= 2 ? 2 : 1;
  const [lw, lh] = [Math.ceil(W / f), Math.ceil(H / f)];
  const soft = env.scratch(FOCUS_SOFT, lw, lh);
  // Had whatever the blur, like every work canvas from the first frame on.
  const mid = env.scratch(FOCUS_MID, Math.ceil(W / 2), Math.ceil(H / 2));
  if (!soft || !mid) return;
  let [from, fw, fh]: [CanvasImageSource, number, number] = [sharp.canvas, W, H];
  if (f === 4) {
    mid.ctx.save();
    mid.ctx.setTransform(1, 0, 0, 1, 0, 0);
    mid.ctx.globalAlpha = 1;
    mid.ctx.globalCompositeOperation = "copy";
    mid.ctx.filter = "none";
    mid.ctx.imageSmoothingEnabled = true;
    mid.ctx.imageSmoothingQuality = "low";
    mid.ctx.drawImage(sharp.canvas, 0, 0, W, H, 0, 0, W / 2, H / 2);
    mid.ctx.restore();
    [from, fw, fh] = [mid.canvas, W / 2, H / 2];
  }
  const q = soft.ctx;
  q.save();
  q.setTransform(1, 0, 0, 1, 0, 0);
  q.globalAlpha = 1;
  q.globalCompositeOperation = "source-over";
  q.clearRect(0, 0, soft.canvas.width, soft.canvas.height);
  // The filter's own layer is as big as the clip: keep it to the part in use.
  q.beginPath();
  q.rect(0, 0, lw, lh);
  q.clip();
  q.imageSmoothingEnabled = true;
  q.imageSmoothingQuality = "low";
  q.filter = b > 0.3 ? `blur(${(b / f).toFixed(2)}px)` : "none";
  q.drawImage(from, 0, 0, fw, fh, 0, 0, W / f, H / f);
  q.filter = "none";
  const darken = clamp01(e.dim) * weight;
  if (darken > 0.005) {
    q.fillStyle = `rgba(0,0,0,${darken})`;
    q.fillRect(0, 0, lw, lh);
  }
  q.restore();

  // Up to half the card's size smoothly, then doubled pixel for pixel: a smooth stretch over the
  // whole card is the frame's largest cost, and the blurred layer has no detail a half-size
  // copy would lose.
  const [hw, hh] = [Math.max(1, Math.ceil(W / kx / 2)), Math.max(1, Math.ceil(H / ky / 2))];
  const half = env.scratch(FOCUS_HALF, hw, hh);
  if (!half) return;
  const h2 = half.ctx;
  h2.save();
  h2.setTransform(1, 0, 0, 1, 0, 0);
  h2.globalAlpha = 1;
  h2.globalCompositeOperation = "source-over";
  h2.clearRect(0, 0, hw, hh);
  h2.filter = "none";
  h2.imageSmoothingEnabled = true;
  h2.imageSmoothingQuality = "low";
  h2.drawImage(soft.canvas, 0, 0, W / f, H / f, 0, 0, W / kx / 2, H / ky / 2);

  // The window, in the card's own frame: the quarter canvas covers the card, not the canvas.
  const R = regionRect(e, g);
  let win: Rect | null = null;
  /** The part of the window its soft edge does not reach, before the shrink by that reach. */
  let core: Rect | null = null;
  let path = (_c: Ctx2D, _dx: number, _dy: number) => {};
  /** What the path is, relative to a whole-pixel origin, for a window that stays put between frames. */
  let still: string | null = null;
  if (e.follow) {
    const p = pointerAt(track, t);
    if (p) {
      const { mapX, mapY } = pictureMapper(g);
      const [px, py] = [(mapX(p.x / g.vw) - g.ox) * kx + u, (mapY(p.y / g.vh) - g.oy) * ky + u];
      const radius = Math.max(6, (e.size * m) / 4);
      win = { x: px - radius, y: py - radius, w: 2 * radius, h: 2 * radius };
      const half = radius / Math.SQRT2;
      core = { x: px - half, y: py - half, w: 2 * half, h: 2 * half };
      path = (c, dx, dy) => {
        c.beginPath();
        c.arc(px + dx, py + dy, radius, 0, 2 * Math.PI);
      };
    }
  } else {
    const w = { x: (R.x - g.ox) * kx + u, y: (R.y - g.oy) * ky + u, w: R.w * kx, h: R.h * ky };
    win = w;
    const corner = 0.3 * 0.08 * Math.min(w.w, w.h);
    core = { x: w.x + corner, y: w.y + corner, w: w.w - 2 * corner, h: w.h - 2 * corner };
    path = (c, dx, dy) => roundRectPath(c, w.x + dx, w.y + dy, w.w, w.h, 0.08 * Math.min(w.w, w.h));
    still = `${w.x - Math.floor(w.x)} ${w.y - Math.floor(w.y)} ${w.w} ${w.h}`;
  }
  const soften = 0.5 + 10 * clamp01(e.softness);
  // How far the window's soft edge reaches (the blur stops at 3σ).
  const reach = Math.ceil(3 * soften) + 2;
  if (win) {
    // The hole's soft shape at the quarter canvas's size, where the window is given, stretched
    // into the half-size layer. A filtered draw costs far more than a copy: a window that stays
    // put cuts its hole with the blurred shape it drew once.
    const [mx, my] = [Math.floor(win.x - reach), Math.floor(win.y - reach)];
    const [mw, mh] = [Math.ceil(win.x + win.w + reach) - mx, Math.ceil(win.y + win.h + reach) - my];
    const blurred = (c: Ctx2D) => {
      // The filter's own layer is as big as the clip.
      c.beginPath();
      c.rect(0, 0, mw, mh);
      c.clip();
      c.filter = `blur(${soften}px)`;
      c.fillStyle = "#000000";
      path(c, -mx, -my);
      c.fill();
    };
    let mask = still === null ? null : keptCanvas(env, FOCUS_MASKS, `${still} ${soften} ${mw}x${mh}`, mw, mh, MAX_MASKS, blurred);
    const work = mask ? null : env.scratch(FOCUS_MASK, mw, mh);
    if (work) {
      const c = work.ctx;
      c.save();
      c.setTransform(1, 0, 0, 1, 0, 0);
      c.globalAlpha = 1;
      c.globalCompositeOperation = "source-over";
      c.clearRect(0, 0, work.canvas.width, work.canvas.height);
      blurred(c);
      c.restore();
      mask = c;
    }
    if (mask) {
      h2.setTransform(1 / (2 * kx), 0, 0, 1 / (2 * ky), 0, 0);
      h2.beginPath();
      h2.rect(mx, my, mw, mh);
      h2.clip();
      h2.globalCompositeOperation = "destination-out";
      h2.drawImage(mask.canvas, 0, 0, mw, mh, mx, my, mw, mh);
    }
  }
  h2.restore();

  ctx.save();
  clipToPicture(ctx, g);
  ctx.imageSmoothingEnabled = false;
  const [ex, ey] = [g.ox - u / kx, g.oy - u / ky];
  const hole = core && onWholePixels(ctx) ? wholeInside(core, reach, kx, ky, ex, ey) : null;
  if (!hole) ctx.drawImage(half.canvas, 0, 0, W / kx / 2, H / ky / 2, ex, ey, W / kx, H / ky);
  else {
    // Round the window's clear middle, in four bands meeting on whole pixels: the layer is
    // transparent there.
    const card = { x0: Math.floor(g.ox), y0: Math.floor(g.oy), x1: Math.ceil(g.ox + g.dw), y1: Math.ceil(g.oy + g.dh) };
    for (const { x0: a, y0: b, x1: c, y1: d } of aroundHole(card, hole))
      ctx.drawImage(half.canvas, (a - ex) / 2, (b - ey) / 2, (c - a) / 2, (d - b) / 2, a, b, c - a, d - b);
  }
  ctx.restore();

  if (!e.follow && e.outline) strokeCard(ctx, R, 0.08 * Math.min(R.w, R.h), e.color, Math.max(1.5, 0.003 * m), 0.85 * weight);
}

const FOCUS_MASKS = "effects.focus.masks";
const MAX_MASKS = 8;

export function drawInset(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, source, env } = call;
  const m = unitOf(g);
  const R = regionRect(e, g);
  const grow = 1.2 + 2.3 * clamp01(e.scale);
  let [cw, ch] = [R.w * grow, R.h * grow];
  const fit = Math.min(1, (0.6 * e.pillSize * g.dw) / cw, (0.6 * e.pillSize * g.dh) / ch);
  if (!(fit > 0) || !(cw > 0 && ch > 0)) return;
  [cw, ch] = [cw * fit, ch * fit];
  const { mapX, mapY } = pictureMapper(g);
  const L = { x: mapX(e.lx), y: mapY(e.ly) };
  const card = { x: L.x - cw / 2, y: L.y - ch / 2, w: cw, h: ch };
  recordHit(call, e, card);
  const k = easeOutBack(clamp01(timing.pin / 0.6));
  const j = 0.012 * m;
  ctx.save();
  ctx.globalAlpha *= Math.min(1, 1.5 * timing.weight);
  if (e.outline) {
    const width = Math.max(1.2, 0.0025 * m);
    strokeCard(ctx, R, 0.006 * m, e.color, width, 0.85);
    const left = L.x < R.x + R.w / 2;
    const [rx, cx] = left ? [R.x, card.x + card.w] : [R.x + R.w, card.x];
    ctx.save();
    ctx.globalAlpha *= 0.55;
    ctx.strokeStyle = e.color;
    ctx.lineWidth = width;
    ctx.setLineDash([0.01 * m, 0.008 * m]);
    ctx.beginPath();
    ctx.moveTo(rx, R.y);
    ctx.lineTo(cx, card.y);
    ctx.moveTo(rx, R.y + R.h);
    ctx.lineTo(cx, card.y + card.h);
    ctx.stroke();
    ctx.restore();
  }
  if (k > 0.001) {
    ctx.translate(L.x, L.y);
    ctx.scale(k, k);
    ctx.translate(-L.x, -L.y);
    softShadow(ctx, env, card, j, 1.4 * clamp01(e.strength), m, 0.6 + 1.6 * clamp01(e.softness), 0.4 + 1.2 * clamp01(e.bob));
    ctx.save();
    roundRectPath(ctx, card.x, card.y, card.w, card.h, j);
    ctx.clip();
    drawRegionCopy(ctx, e, g, source, card);
    ctx.restore();
    const border = Math.max(1.5, 0.0035 * m);
    ctx.strokeStyle = e.color;
    ctx.lineWidth = border;
    roundRectPath(ctx, card.x + border / 2, card.y + border / 2, card.w - border, card.h - border, j - border / 2);
    ctx.stroke();
    bevelEdge(ctx, roundRectInset(ctx, card, j));
  }
  ctx.restore();
}
