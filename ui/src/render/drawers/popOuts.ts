// Pop-outs: a region of the recording lifted off the card as a sharp floating card, enlarged and
// carried to its target while the card behind dims and blurs; at the end of its span it flies back.
import { easeOutBack } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { PopOut } from "../../model/elements/popOut";
import { smoothWindow } from "../camera/zoom";
import { roundRectPath } from "../text/path";
import { drawPictureRect } from "./pictureRect";
import type { ComposeInput, CropRect, Ctx2D, FrameLayout, PictureSource, Rect } from "../types";

/** The push or split transform the card was drawn under: canvas = t + s × card space. */
export interface CardTransform {
  s: number;
  tx: number;
  ty: number;
}

/** The eased lift for the pop-out's weight j. */
export function popEase(ease: string, j: number): number {
  if (ease === "snappy") return 1 - (1 - j) ** 3;
  if (ease === "spring") return easeOutBack(j);
  return j * j * (3 - 2 * j);
}

const clamp = (v: number, lo: number, hi: number): number => Math.min(Math.max(v, lo), hi);

/** Where the card lands on a W × H surface: the region enlarged, kept within 96 % and 2 % in from the edges. */
export function popTarget(pop: Pick<PopOut, "scale" | "tx" | "ty">, region: Rect, W: number, H: number): Rect {
  let [w, h] = [region.w * pop.scale, region.h * pop.scale];
  const fit = Math.min(1, (0.96 * W) / Math.max(1, w), (0.96 * H) / Math.max(1, h));
  [w, h] = [w * fit, h * fit];
  return {
    x: clamp(pop.tx * W - w / 2, 0.02 * W, 0.98 * W - w),
    y: clamp(pop.ty * H - h / 2, 0.02 * H, 0.98 * H - h),
    w,
    h,
  };
}

interface Lifted {
  pop: PopOut;
  /** The weight and its eased lift. */
  j: number;
  lift: number;
  /** The region in picture pixels. */
  src: Rect;
  /** Where the region shows on the surface now, and where the floating card is. */
  place: Rect;
  target: Rect;
  card: Rect;
}

function lifted(
  pop: PopOut,
  t: number,
  picture: PictureSource,
  crop: CropRect,
  card: Rect,
  transform: CardTransform | null,
  W: number,
  H: number,
): Lifted | null {
  const j = smoothWindow(pop.start, pop.end, Number.isFinite(pop.transition) ? pop.transition : 0.5, t);
  if (!(j > 0.002)) return null;
  const lift = popEase(pop.ease, j);
  const src = {
    x: pop.x * picture.width,
    y: pop.y * picture.height,
    w: Math.max(2, pop.w * picture.width),
    h: Math.max(2, pop.h * picture.height),
  };
  const [s, tx, ty] = transform ? [transform.s, transform.tx, transform.ty] : [1, 0, 0];
  const X = (px: number) => tx + s * (card.x + ((px - crop.sx) / crop.sw) * card.w);
  const Y = (py: number) => ty + s * (card.y + ((py - crop.sy) / crop.sh) * card.h);
  // The region follows the zoom: it starts from where the zoomed card shows it.
  const place = { x: X(src.x), y: Y(src.y), w: X(src.x + src.w) - X(src.x), h: Y(src.y + src.h) - Y(src.y) };
  const target = popTarget(pop, place, W, H);
  const at = (a: number, b: number) => a + (b - a) * lift;
  return {
    pop,
    j,
    lift,
    src,
    place,
    target,
    card: { x: at(place.x, target.x), y: at(place.y, target.y), w: at(place.w, target.w), h: at(place.h, target.h) },
  };
}

/** The card behind a pop-out, clipped to its rounded shape: blurred, darkened, the source spot melted away. */
function drawBehind(
  ctx: Ctx2D,
  p: Lifted,
  picture: PictureSource,
  crop: CropRect,
  ox: number,
  oy: number,
  card: Rect,
  radius: number,
): void {
  const side = Math.min(card.w, card.h);
  ctx.save();
  roundRectPath(ctx, card.x, card.y, card.w, card.h, radius);
  ctx.clip();
  const b = clamp01(p.pop.blur) * p.j;
  if (b > 0.01 && card.w > 0) {
    const g = b * 0.035 * side;
    // A margin of real neighbouring pixels keeps the blur's edge from darkening.
    const m = Math.ceil(2 * g + 2);
    const ms = (m * crop.sw) / card.w;
    ctx.filter = `blur(${g.toFixed(1)}px)`;
    drawPictureRect(
      ctx,
      picture,
      ox,
      oy,
      { x: crop.sx - ms, y: crop.sy - ms, w: crop.sw + 2 * ms, h: crop.sh + 2 * ms },
      { x: card.x - m, y: card.y - m, w: card.w + 2 * m, h: card.h + 2 * m },
    );
    ctx.filter = "none";
  }
  const d = clamp01(p.pop.dim) * p.j;
  if (d > 0.005) {
    ctx.fillStyle = `rgba(0,0,0,${d.toFixed(3)})`;
    ctx.fillRect(card.x, card.y, card.w, card.h);
  }
  if (!p.pop.keepSource && p.j > 0.02) {
    ctx.globalAlpha *= p.j;
    ctx.filter = `blur(${(0.03 * side).toFixed(1)}px)`;
    drawPictureRect(ctx, picture, ox, oy, p.src, p.place);
  }
  ctx.restore();
}

/** The floating card: its shadow, the region sharp from the picture itself, and its outline. */
function drawFloating(ctx: Ctx2D, p: Lifted, picture: PictureSource, ox: number, oy: number, W: number, H: number): void {
  const { pop, card: K, lift } = p;
  const k = Math.min(W, H) / 1080;
  const R = pop.radius * Math.min(K.w, K.h) * 0.5;
  ctx.save();
  ctx.globalAlpha *= Math.min(1, 1.5 * p.j);
  if (pop.shadow > 0.01) {
    ctx.save();
    ctx.shadowColor = `rgba(0,0,0,${clamp01(0.6 * pop.shadow * lift).toFixed(3)})`;
    ctx.shadowBlur = Math.max(0, 60 * pop.shadow * k * lift);
    ctx.shadowOffsetY = 22 * pop.shadow * k * lift;
    roundRectPath(ctx, K.x, K.y, K.w, K.h, R);
    ctx.fillStyle = "#000";
    ctx.fill();
    ctx.restore();
  }
  ctx.save();
  roundRectPath(ctx, K.x, K.y, K.w, K.h, R);
  ctx.clip();
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "high";
  drawPictureRect(ctx, picture, ox, oy, p.src, K);
  ctx.restore();
  if (pop.border > 0.01) {
    const bw = Math.max(1.5, pop.border * Math.min(W, H) * 0.012);
    roundRectPath(ctx, K.x + bw / 2, K.y + bw / 2, K.w - bw, K.h - bw, Math.max(0, R - bw / 2));
    ctx.strokeStyle = pop.borderColor || "#ffffff";
    ctx.lineWidth = bw;
    ctx.stroke();
  }
  ctx.restore();
}

/**
 * Draws every pop-out in force on a W × H surface. picture is the frame's picture, crop the
 * zoom camera's, (ox, oy) the picture's offset in its source, card and r the recording card and
 * its radius, transform the push or split transform the card was drawn under.
 */
export function drawPopOuts(
  ctx: Ctx2D,
  W: number,
  H: number,
  project: Pick<ComposeInput, "pops">,
  t: number,
  picture: PictureSource,
  crop: CropRect,
  ox: number,
  oy: number,
  card: Rect,
  r: number,
  transform: CardTransform | null,
  layout: FrameLayout | null,
): void {
  const live: Lifted[] = [];
  for (const pop of project.pops) {
    const p = lifted(pop, t, picture, crop, card, transform, W, H);
    if (!p) continue;
    live.push(p);
    layout?.pops.set(pop.id, p.target);
  }
  if (live.length === 0) return;
  const s = transform?.s ?? 1;
  const shown = transform ? { x: transform.tx + s * card.x, y: transform.ty + s * card.y, w: s * card.w, h: s * card.h } : card;
  // Every backdrop first, then every card: a later pop-out's blur must not cover an earlier card.
  for (const p of live) drawBehind(ctx, p, picture, crop, ox, oy, shown, r * s);
  for (const p of live) drawFloating(ctx, p, picture, ox, oy, W, H);
}
