// What the picture card shows, inside its rounded clip: the picture through the zoom, privacy
// blurs, region effects, the pointer and its effects, keystrokes; then its light edge and the
// webcam on it.
import type { EffectKind } from "../model/elements/effect";
import { pointerAt, pointerVisibility } from "./camera/pointer";
import { drawBlurRegion, regionBlurPx } from "./composeBlur";
import { isMode, type FrameWork } from "./composeLayout";
import { cursorPaintOf, drawCursor, type CursorImage } from "./drawers/cursor";
import { clickGrowFactor, drawClickEffects, drawEchoes, drawUnderPointerEffects, type CursorFxFrame } from "./drawers/cursorFx";
import { drawKeystrokes } from "./drawers/keystrokes";
import { drawBubble, drawCardCamera, drawScreenBehind } from "./drawers/webcam";
import { numOr } from "./drawers/webcam/values";
import type { PictureGeometry } from "./effects/geometry";
import { drawRegionEffect, effectDrawers } from "./effects/region";
import { roundRectPath } from "./text/path";
import type { RenderEnv } from "./env";
import type { CropRect, Ctx2D, PictureSource, Rect } from "./types";

const DEFAULT_ACCENT = "#ffd640";

/** The card's outline: rounded, with the corners of a square side left square. */
function cardPath(c: Ctx2D, x: number, y: number, w: number, h: number, r: number, squareTop: boolean, squareBottom: boolean) {
  if (!squareTop && !squareBottom) return roundRectPath(c, x, y, w, h, r);
  const limited = Math.min(r, w / 2, h / 2);
  const rr = Number.isFinite(limited) && limited > 0 ? limited : 0;
  const [top, bottom] = [squareTop ? 0 : rr, squareBottom ? 0 : rr];
  c.beginPath();
  c.moveTo(x + top, y);
  c.arcTo(x + w, y, x + w, y + h, top);
  c.arcTo(x + w, y + h, x, y + h, bottom);
  c.arcTo(x, y + h, x, y, bottom);
  c.arcTo(x, y, x + w, y, top);
  c.closePath();
}

/** The picture through crop c onto the card at (x, y), w wide. */
function drawThrough(ctx: Ctx2D, picture: PictureSource, c: CropRect, x: number, y: number, w: number): void {
  const k = w / c.sw;
  ctx.save();
  ctx.translate(x - c.sx * k, y - c.sy * k);
  ctx.scale(k, k);
  ctx.drawImage(
    picture.source,
    picture.srcX ?? 0,
    picture.srcY ?? 0,
    picture.width,
    picture.height,
    0,
    0,
    picture.width,
    picture.height,
  );
  ctx.restore();
}

const MOTION_SCALE = 1 / 3;

/**
 * The picture drawn through each sample crop, each at its share of the weights. The copies
 * either side of the frame's own are averaged on a canvas a third the size (they only smear),
 * which is laid down first; the frame's own crop then goes over it sharp at its share.
 */
function drawMotionBlurred(
  ctx: Ctx2D,
  env: RenderEnv,
  picture: PictureSource,
  samples: readonly CropRect[],
  x: number,
  y: number,
  w: number,
  h: number,
) {
  const n = samples.length;
  const weights = samples.map((_, i) => 1 - 0.6 * Math.abs(n > 1 ? -1 + (2 * i) / (n - 1) : 0));
  const mid = (n - 1) >> 1;
  const total = weights.reduce((a, b) => a + b, 0);
  const [sw, sh] = [Math.max(1, Math.ceil(w * MOTION_SCALE)), Math.max(1, Math.ceil(h * MOTION_SCALE))];
  const smear = n > 1 ? env.scratch("compose.motion", sw, sh) : null;
  ctx.save();
  const base = ctx.globalAlpha;
  if (smear) {
    const g = smear.ctx;
    g.save();
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.globalCompositeOperation = "source-over";
    g.filter = "none";
    g.clearRect(0, 0, sw, sh);
    g.beginPath();
    g.rect(0, 0, sw, sh);
    g.clip();
    g.imageSmoothingEnabled = true;
    g.imageSmoothingQuality = "low";
    let sum = 0;
    samples.forEach((s, i) => {
      if (i === mid) return;
      sum += weights[i];
      g.globalAlpha = weights[i] / sum;
      drawThrough(g, picture, s, 0, 0, sw);
    });
    g.restore();
    // Cubic smoothing of a magnified picture costs twice the linear one and here comes no closer
    // to the copies averaged at full size: the smear is soft already, and the frame's own copy
    // is one share of the average (its pixels move by 2 levels at most).
    ctx.imageSmoothingQuality = "medium";
    ctx.drawImage(smear.canvas, 0, 0, sw, sh, x, y, w, h);
    ctx.globalAlpha = (base * weights[mid]) / total;
    drawThrough(ctx, picture, samples[mid], x, y, w);
  } else {
    let sum = 0;
    samples.forEach((s, i) => {
      sum += weights[i];
      ctx.globalAlpha = (base * weights[i]) / sum;
      drawThrough(ctx, picture, s, x, y, w);
    });
  }
  ctx.restore();
}

export function pictureGeometry(card: Rect, crop: CropRect, picture: PictureSource): PictureGeometry {
  return {
    ox: card.x,
    oy: card.y,
    dw: card.w,
    dh: card.h,
    crop,
    offX: picture.srcX ?? 0,
    offY: picture.srcY ?? 0,
    vw: picture.width,
    vh: picture.height,
  };
}

function cursorImageOf(fw: FrameWork): CursorImage | null {
  const S = fw.S;
  if (S.cursorStyle !== "custom" || typeof S.cursorImage !== "string" || S.cursorImage === "") return null;
  const picture = fw.env.image(`cur:${S.cursorImage}`);
  if (!picture) return null;
  return { ...picture, hotX: S.cursorHotspotX || 0.08, hotY: S.cursorHotspotY || 0.06 };
}

interface CardMap {
  mapX(px: number): number;
  mapY(py: number): number;
  k: number;
}

/** The under-pointer effects, echoes, the pointer itself and the click effects. */
function drawPointerLayer(ctx: Ctx2D, fw: FrameWork, card: Rect, map: CardMap): void {
  const { S, input } = fw;
  const { track, t } = input;
  const frame: CursorFxFrame = {
    track,
    t,
    mapX: map.mapX,
    mapY: map.mapY,
    k: map.k,
    size: 24 * S.cursorScale * map.k,
    card,
    color: typeof S.cursorColor === "string" ? S.cursorColor : DEFAULT_ACCENT,
  };
  const style = S.cursorStyle;
  const shown = style !== "none";
  const image = cursorImageOf(fw);
  const paint = cursorPaintOf(S.cursorFill, S.cursorOutline);
  drawUnderPointerEffects(
    ctx,
    S.cursorFx,
    frame,
    shown ? (px, py) => drawCursor(ctx, style, paint, px, py, frame.size, false, image) : null,
  );
  if (shown) {
    const p = pointerAt(track, t);
    const v = S.cursorAutoHide ? pointerVisibility(track, t, S.cursorHideDelay || 1.6) : 1;
    if (p && v > 0.01) {
      const pressed = (p.buttons & 1) !== 0;
      const size = frame.size * clickGrowFactor(S.cursorFx, track, t);
      ctx.save();
      if (v < 1) ctx.globalAlpha *= v;
      const faded = ctx.globalAlpha;
      drawEchoes(ctx, S.cursorFx, frame, (px, py, a, s) => {
        ctx.globalAlpha = faded * a;
        drawCursor(ctx, style, paint, px, py, size * s, false, image);
      });
      ctx.globalAlpha = faded;
      drawCursor(ctx, style, paint, map.mapX(p.x), map.mapY(p.y), size, pressed, image);
      ctx.restore();
    }
  }
  drawClickEffects(ctx, S.cursorFx, frame);
}

// Marks and labels draw over the card without reading the picture (a frosted plate reads the
// canvas, already blurred). Every other region kind in force is handed the privacy-safe picture.
const DRAWS_OVER_ONLY: ReadonlySet<EffectKind> = new Set<EffectKind>([
  "callout",
  "tooltip",
  "arrow",
  "trace",
  "shine",
  "underline",
  "selection",
  "check",
  "badge",
  "flash",
  "counter",
  "keys",
]);

function effectsReadPicture(fw: FrameWork): boolean {
  const t = fw.input.t;
  return fw.input.project.fx.some(
    (e) => t >= e.start && t < e.end && effectDrawers[e.kind]?.family === "region" && !DRAWS_OVER_ONLY.has(e.kind),
  );
}

export interface CardOptions {
  overlays: boolean;
  squareTop: boolean;
  squareBottom: boolean;
}

/** The card's content at (x, y, w, h) (the canvas's card, or the plane surface's). */
export function drawCardContent(ctx: Ctx2D, fw: FrameWork, card: Rect, options: CardOptions): void {
  const { input, env, S, zoom, cam } = fw;
  const { picture, project, track, t, webcam, layout } = input;
  const { x, y, w, h } = card;
  const { crop } = zoom;
  const r = fw.card.r;
  const [ox, oy] = [picture.srcX ?? 0, picture.srcY ?? 0];

  const clipToCard = (grow: number) => {
    cardPath(ctx, x - grow, y - grow, w + 2 * grow, h + 2 * grow, r + grow, options.squareTop, options.squareBottom);
    ctx.clip();
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
  };
  ctx.save();
  clipToCard(0);
  // The copies of a moving camera would smear a private region past its blur.
  const blurred = zoom.samples && (fw.blurs.length > 0 ? fw.shown() : picture);
  if (zoom.samples && blurred) drawMotionBlurred(ctx, env, blurred, zoom.samples, x, y, w, h);
  else drawThrough(ctx, picture, crop, x, y, w);
  ctx.restore();
  fw.mark(zoom.samples ? "motion-blurred picture" : "picture");

  const k = w / crop.sw;
  const map: CardMap = {
    mapX: (px) => x + ((px - crop.sx) / crop.sw) * w,
    mapY: (py) => y + ((py - crop.sy) / crop.sh) * h,
    k,
  };
  if (fw.blurs.length > 0) {
    // A pixel past the card's outline: where its antialiased edge let part of the picture
    // through, the blur covers all of it.
    ctx.save();
    clipToCard(1);
    const [picW, picH] = [picture.width, picture.height];
    const visible = { x: x - 1, y: y - 1, w: w + 2, h: h + 2 };
    for (const b of fw.blurs) {
      const [rx, ry, rw, rh] = [b.x * picW, b.y * picH, b.w * picW, b.h * picH];
      const kept = drawBlurRegion(
        ctx,
        picture.source,
        ox + rx,
        oy + ry,
        rw,
        rh,
        map.mapX(rx),
        map.mapY(ry),
        rw * k,
        rh * k,
        regionBlurPx(b.strength, k),
        0,
        b.feather,
        b.alpha,
        { picture: { x: ox, y: oy, w: picW, h: picH }, visible },
        env,
      );
      if (!kept) fw.ok = false;
    }
    ctx.restore();
    fw.mark("privacy blurs");
  }

  ctx.save();
  clipToCard(0);
  if (project.fx.length > 0) {
    const source = effectsReadPicture(fw) ? fw.shown() : picture;
    if (source) drawRegionEffect(ctx, project.fx, pictureGeometry(card, crop, source), track, t, source.source, env, layout?.fx);
    fw.mark("region effects");
  }
  drawPointerLayer(ctx, fw, card, map);
  fw.mark("pointer");
  if (options.overlays && S.keystrokes.enabled) {
    drawKeystrokes(ctx, track.keys, t, x, y, w, h, S.keystrokes);
    fw.mark("keystrokes");
  }
  ctx.restore();

  if (S.background !== "none") {
    ctx.save();
    roundRectPath(ctx, x + 0.5, y + 0.5, w - 1, h - 1, r);
    ctx.strokeStyle = "rgba(255,255,255,0.10)";
    ctx.lineWidth = 1;
    ctx.stroke();
    ctx.restore();
  }

  if (!options.overlays || !webcam || cam.morphing) return;
  const { outgoing, look } = cam;
  if (isMode(outgoing, "bubble")) {
    ctx.save();
    ctx.globalAlpha *= cam.outAlpha;
    drawBubble(ctx, x, y, w, h, webcam, outgoing, null, env);
    ctx.restore();
  } else if (isMode(outgoing, "full")) {
    ctx.save();
    ctx.globalAlpha *= cam.outAlpha;
    drawCardCamera(ctx, card, webcam, outgoing, r);
    ctx.restore();
  }
  if (isMode(look, "bubble")) {
    // The screen behind reads the picture only when it blurs it.
    const behind = numOr(look.screenBlur, 0) > 0.01 ? fw.shown() : picture;
    if (behind) drawScreenBehind(ctx, look, behind, crop, behind.srcX ?? 0, behind.srcY ?? 0, x, y, w, h, r);
    ctx.save();
    ctx.globalAlpha *= cam.inAlpha;
    const rect = drawBubble(ctx, x, y, w, h, webcam, look, fw.behaviour, env);
    ctx.restore();
    if (layout) layout.bubble = rect;
  } else if (isMode(look, "full") && cam.transitioning) {
    ctx.save();
    ctx.globalAlpha *= cam.inAlpha;
    drawCardCamera(ctx, card, webcam, look, r);
    ctx.restore();
  }
  fw.mark("webcam on the card");
}
