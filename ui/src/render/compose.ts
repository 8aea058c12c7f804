// The frame compositor: one call paints a whole output frame from the project, the pointer track
// and the time, in a fixed order of layers; a second pass puts the overlays on top.
import { drawCameraPlane, type Camera3DState } from "./camera/camera3d";
import { pushTransform } from "./camera/zoom";
import { drawCardContent, pictureGeometry } from "./composeCard";
import { drawStillLayer } from "./composeCache";
import { frameWork, isMode, type FrameWork, type StepMarks } from "./composeLayout";
import { backgroundKind, clipFileOf, drawBackground, drawVideoBackdrop } from "./drawers/background";
import {
  drawFrameBacking,
  drawWindowFrame,
  frameHasTitleBar,
  frameIsStrip,
  frameOuterRadius,
  isLightFrame,
  type Insets,
} from "./drawers/frame";
import { drawPopOuts, type CardTransform } from "./drawers/popOuts";
import { drawOverlaySections } from "./drawers/sections/drawSection";
import { drawTextOverlay } from "./drawers/text/drawText";
import { drawKeystrokes } from "./drawers/keystrokes";
import {
  blendWebcamStyle,
  drawBubble,
  drawFullFrameCamera,
  drawMorphingCamera,
  drawSplitPane,
  lerpRect,
  lookRect,
  morphShapeOf,
  splitLayout,
} from "./drawers/webcam";
import { cameraShakeAt, drawGlitch, drawSplitEffect, splitEffectAt } from "./effects/camera";
import { drawFrameEffect } from "./effects/frame";
import type { RenderEnv } from "./env";
import { blurFilter } from "./filterLayer";
import { frameFonts } from "./plan";
import { roundRectPath } from "./text/path";
import type { Ctx2D, FrameInput, Rect } from "./types";

export { blurFade, drawBlurRegion } from "./composeBlur";
export type { StepMarks } from "./composeLayout";

const grown = (r: Rect, by: number): Rect => ({ x: r.x - by, y: r.y - by, w: r.w + 2 * by, h: r.h + 2 * by });
const keyOf = (...parts: unknown[]): string => JSON.stringify(parts);

interface StillBackdrop {
  key: string;
  deps: unknown[];
}

/** The still backdrop's key and the picture it is painted from; null when the recording or a clip's frame moves behind the card. */
function stillBackdrop(fw: FrameWork): StillBackdrop | null {
  const { S, env, input } = fw;
  const bg = S.background;
  const kind = backgroundKind(bg);
  if (kind === "video" && fw.shown()) return null;
  if (kind === "clip" && env.media(clipFileOf(bg))) return null;
  const picture = kind === "image" ? env.image(bg) : undefined;
  const key = keyOf(bg, S.bgBlur || 0, S.bgDim || 0, input.W, input.H, picture ? [picture.width, picture.height] : null);
  return { key, deps: [picture?.source] };
}

/**
 * The backdrop: the recording or an imported clip behind the card, else a still picture kept
 * between frames. `still`: the frame's `stillBackdrop`.
 */
function drawBackdrop(ctx: Ctx2D, fw: FrameWork, still: StillBackdrop | null): void {
  const { S, env, input } = fw;
  const { W, H } = input;
  const bg = S.background;
  const [zoom, blur, dim] = [S.bgZoom || 1.35, S.bgBlur || 0, S.bgDim || 0];
  if (!still) {
    const moving = backgroundKind(bg) === "video" ? fw.shown() : env.media(clipFileOf(bg));
    return drawVideoBackdrop(ctx, W, H, moving!, env, zoom, blur, dim);
  }
  drawStillLayer(ctx, env, "backdrop", still.key, still.deps, { x: 0, y: 0, w: W, h: H }, (c) =>
    drawBackground(c, W, H, bg, env, blur, dim),
  );
}

/** How far the frame's backing, shadow and chrome may reach past the frame rectangle. */
const frameReach = (F: Rect, minSide: number): number => 0.07 * F.w + (160 * minSide) / 1080 + 4;

/** Text widths in the chrome's faces: they change when a face finishes loading, so a kept frame is redrawn. */
function faceProbe(ctx: Ctx2D, fonts: readonly string[]): string {
  if (fonts.length === 0) return "";
  ctx.save();
  const widths = fonts.map((font) => {
    ctx.font = font;
    return ctx.measureText("Pelko Hamburgefonstiv 0123").width.toFixed(2);
  });
  ctx.restore();
  return widths.join(",");
}

/** The key of the frame's backing with the card's shadow; null when neither is drawn. */
function underCardKey(fw: FrameWork, F: Rect, R: number, light: boolean): string | null {
  const { S, minSide } = fw;
  const shadow = S.shadow > 0.01 && S.background !== "none";
  if (!shadow && S.frame === "none") return null;
  return keyOf(F, R, light, minSide, S.frame, S.frameWidth, S.frameColor, shadow ? S.shadow : 0);
}

/** The frame's backing and the card's shadow, behind the card. */
function drawUnderCard(ctx: Ctx2D, fw: FrameWork, F: Rect, R: number, light: boolean): void {
  const { S, minSide, env } = fw;
  const shadow = S.shadow > 0.01 && S.background !== "none";
  const key = underCardKey(fw, F, R, light);
  if (key === null) return;
  drawStillLayer(ctx, env, "underCard", key, [], grown(F, frameReach(F, minSide)), (c) => {
    drawFrameBacking(c, F, R, S, light, minSide);
    if (!shadow) return;
    const u = minSide / 1080;
    c.save();
    c.shadowColor = `rgba(0,0,0,${(0.55 * S.shadow).toFixed(3)})`;
    c.shadowBlur = 60 * S.shadow * u;
    c.shadowOffsetX = 0;
    c.shadowOffsetY = 18 * S.shadow * u;
    roundRectPath(c, F.x, F.y, F.w, F.h, R);
    c.fillStyle = "#000";
    c.fill();
    c.restore();
  });
}

/** The window or device frame over the card. */
function drawOverCard(ctx: Ctx2D, fw: FrameWork, F: Rect, R: number, insets: Insets, light: boolean): void {
  const { S, minSide, env } = fw;
  if (S.frame === "none") return;
  const probe = faceProbe(ctx, frameFonts(S));
  const key = keyOf(F, R, insets, light, minSide, S.frame, S.frameTitle, S.frameColor, S.frameColor2, S.frameWidth, probe);
  drawStillLayer(ctx, env, "overCard", key, [], grown(F, frameReach(F, minSide)), (c) =>
    drawWindowFrame(c, F, R, insets, S, light, minSide),
  );
}

/** The webcam beside the card: split panes, or the camera morphing between two looks. */
function drawBeside(ctx: Ctx2D, fw: FrameWork): void {
  const { input, env, S, cam, minSide } = fw;
  const { webcam, layout } = input;
  if (!webcam) return;
  const { padded, pane, r } = fw.card;
  const hasBackground = S.background !== "none";
  if (!cam.morphing) {
    if (isMode(cam.outgoing, "split")) {
      ctx.save();
      ctx.globalAlpha *= cam.outAlpha;
      drawSplitPane(ctx, splitLayout(cam.outgoing, padded, minSide).cam, webcam, cam.outgoing, r, S.shadow, hasBackground, env);
      ctx.restore();
    }
    if (isMode(cam.look, "split") && pane) {
      ctx.save();
      ctx.globalAlpha *= cam.inAlpha;
      drawSplitPane(ctx, pane, webcam, cam.look, r, S.shadow, hasBackground, env);
      ctx.restore();
      if (layout) layout.bubble = null;
    }
    return;
  }
  const previous = cam.state.previous!;
  const look = cam.look!;
  const { picture } = input;
  const fit = Math.min(padded.w / picture.width, padded.h / picture.height);
  const [bw, bh] = [picture.width * fit, picture.height * fit];
  const base = { x: padded.x + (padded.w - bw) / 2, y: padded.y + (padded.h - bh) / 2, w: bw, h: bh };
  const from = lookRect(previous, base, padded, minSide);
  const to = lookRect(look, base, padded, minSide);
  const rect = lerpRect(from, to, cam.eased);
  drawMorphingCamera(
    ctx,
    rect,
    webcam,
    blendWebcamStyle(previous, look, cam.eased),
    morphShapeOf(previous, from, r),
    morphShapeOf(look, to, r),
    cam.eased,
    env,
  );
}

/** After the card was drawn under a push: the keystrokes and a settled bubble at their unscaled places. */
function drawAfterPush(ctx: Ctx2D, fw: FrameWork): void {
  const { input, env, S, cam } = fw;
  const { card } = fw.card;
  if (S.keystrokes.enabled) drawKeystrokes(ctx, input.track.keys, input.t, card.x, card.y, card.w, card.h, S.keystrokes);
  if (input.webcam && isMode(cam.look, "bubble") && cam.state.progress >= 1) {
    ctx.save();
    ctx.globalAlpha *= cam.inAlpha;
    const rect = drawBubble(ctx, card.x, card.y, card.w, card.h, input.webcam, cam.look, fw.behaviour, env);
    ctx.restore();
    if (input.layout) input.layout.bubble = rect;
  }
}

/**
 * The still backdrop with the frame's backing and the card's shadow over it, as one picture kept
 * between frames: one copy onto the canvas in place of two. It is painted as the two layers are
 * drawn apart (each through its own picture), so its pixels are theirs.
 */
function drawBackdropUnderCard(ctx: Ctx2D, fw: FrameWork, still: StillBackdrop, F: Rect, R: number, light: boolean): void {
  const { W, H } = fw.input;
  const key = keyOf(still.key, underCardKey(fw, F, R, light));
  drawStillLayer(ctx, fw.env, "backdropUnderCard", key, still.deps, { x: 0, y: 0, w: W, h: H }, (c) => {
    drawBackdrop(c, fw, still);
    drawUnderCard(c, fw, F, R, light);
  });
}

/**
 * The card on the canvas itself, with its frame and shadow, under the push zoom. `backdrop`: the
 * still backdrop, drawn here (composeFrame left it for this, as it may be kept with the shadow).
 */
function drawFlat(ctx: Ctx2D, fw: FrameWork, backdrop: StillBackdrop | null): void {
  const { input, env, S } = fw;
  const { W, H, project, t, layout, picture } = input;
  const { card, insets, r } = fw.card;
  const { crop, push } = fw.zoom;
  const fx = card.x + ((push.cx * picture.width - crop.sx) / crop.sw) * card.w;
  const fy = card.y + ((push.cy * picture.height - crop.sy) / crop.sh) * card.h;
  const split = splitEffectAt(project.fx, t, W, H, card);
  const transform: CardTransform | null = split ? { s: split.s, tx: split.tx, ty: split.ty } : pushTransform(push.scale, fx, fy);
  const F = {
    x: card.x - insets.left,
    y: card.y - insets.top,
    w: card.w + insets.left + insets.right,
    h: card.h + insets.top + insets.bottom,
  };
  const light = isLightFrame(S);
  const R = frameOuterRadius(S, r, insets);
  if (backdrop && !transform) {
    drawBackdropUnderCard(ctx, fw, backdrop, F, R, light);
    fw.mark("backdrop");
  } else if (backdrop) {
    drawBackdrop(ctx, fw, backdrop);
    fw.mark("backdrop");
  }
  if (transform) {
    ctx.save();
    ctx.translate(transform.tx, transform.ty);
    ctx.scale(transform.s, transform.s);
  }
  if (!backdrop || transform) drawUnderCard(ctx, fw, F, R, light);
  fw.mark("frame backing and card shadow");
  drawCardContent(ctx, fw, card, { overlays: !transform, squareTop: frameHasTitleBar(S), squareBottom: frameIsStrip(S) });
  drawOverCard(ctx, fw, F, R, insets, light);
  fw.mark("window frame");
  if (transform) {
    ctx.restore();
    drawAfterPush(ctx, fw);
    fw.mark("after the push");
  }
  drawBeside(ctx, fw);
  fw.mark("webcam beside the card");
  if (split) {
    const lead = split.active[0];
    if (lead.effect.dim > 0.01) {
      ctx.save();
      ctx.fillStyle = `rgba(0,0,0,${(lead.effect.dim * 0.5 * lead.k).toFixed(3)})`;
      ctx.fillRect(0, 0, W, H);
      ctx.restore();
    }
    // The enlargements copy the picture's own pixels: the privacy-safe picture while a blur is in force.
    const shown = fw.shown();
    if (shown) drawSplitEffect(ctx, split, pictureGeometry(card, crop, shown), W, H, shown.source, r, env, layout?.fx);
    fw.mark("split effect");
  }
  if (project.pops.some((p) => p.start < t && t < p.end)) {
    const shown = fw.shown();
    if (shown)
      drawPopOuts(ctx, W, H, project, t, shown, crop, shown.srcX ?? 0, shown.srcY ?? 0, card, r, transform, layout ?? null);
    fw.mark("pop-outs");
  }
}

const SURFACE = "compose.plane";
const EDGE_MASK = "compose.planeEdge";

/**
 * Soft edges: the surface keeps only what lies under a rounded rectangle e in from its sides and
 * blurred by e, the mask made on a reduced canvas (a wide blur loses nothing there) and kept while
 * its inputs stay. The mask is whole past five radii and the corner from each side, so only the
 * bands along the sides are multiplied: "destination-in" runs through a layer as big as the clip,
 * and over the whole surface it cost more than the rest of the surface.
 */
function softenEdges(surface: Ctx2D, fw: FrameWork, w: number, h: number, e: number): void {
  const q = Math.min(1, Math.max(1 / 16, 6 / e));
  const [mw, mh] = [Math.max(1, Math.ceil(w * q)), Math.max(1, Math.ceil(h * q))];
  const mask = fw.env.scratch(EDGE_MASK, mw, mh);
  if (!mask) return;
  const r = fw.card.r;
  const key = keyOf(mw, mh, w, h, e, r);
  const kept = fw.env.cache<string>(EDGE_MASK);
  if (mask.fresh || kept.get("key") !== key) {
    const g = mask.ctx;
    g.save();
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.globalCompositeOperation = "source-over";
    g.globalAlpha = 1;
    g.clearRect(0, 0, mw, mh);
    g.beginPath();
    g.rect(0, 0, mw, mh);
    g.clip();
    g.filter = blurFilter(e * q);
    g.fillStyle = "#fff";
    roundRectPath(g, e * q, e * q, (w - 2 * e) * q, (h - 2 * e) * q, r * q);
    g.fill();
    g.restore();
    kept.set("key", key);
  }
  // The inset, four radii of blur, the corner, and the reduced mask's own filter footprint.
  const [W, H] = [Math.ceil(w), Math.ceil(h)];
  const band = Math.min(Math.ceil(5 * e + r + 2 / q + 2), Math.ceil(Math.min(W, H) / 2));
  const [kx, ky] = [mw / w, mh / h];
  surface.save();
  surface.globalCompositeOperation = "destination-in";
  surface.imageSmoothingEnabled = true;
  for (const [x, y, bw, bh] of [
    [0, 0, W, band],
    [0, H - band, W, band],
    [0, band, band, H - 2 * band],
    [W - band, band, band, H - 2 * band],
  ]) {
    if (!(bw > 0 && bh > 0)) continue;
    surface.save();
    surface.beginPath();
    surface.rect(x, y, bw, bh);
    surface.clip();
    // The part of the mask under the band and two of its pixels around, on the same map as the
    // whole mask onto the whole surface.
    const [sx, sy] = [Math.max(0, Math.floor(x * kx) - 2), Math.max(0, Math.floor(y * ky) - 2)];
    const [ex, ey] = [Math.min(mw, Math.ceil((x + bw) * kx) + 2), Math.min(mh, Math.ceil((y + bh) * ky) + 2)];
    surface.drawImage(mask.canvas, sx, sy, ex - sx, ey - sy, sx / kx, sy / ky, (ex - sx) / kx, (ey - sy) / ky);
    surface.restore();
  }
  surface.restore();
}

/**
 * The card as a plane in space: everything on the card drawn onto a surface of its own, which the
 * 3D camera then lays out in perspective. No frame, shadow or push zoom; false when no surface
 * could be had (the frame then ends after its backdrop).
 */
function draw3D(ctx: Ctx2D, fw: FrameWork, cam3d: Camera3DState): boolean {
  const { input, env, S } = fw;
  const { project, t } = input;
  const { card, r } = fw.card;
  const { w, h } = card;
  const [sw, sh] = [Math.max(1, Math.ceil(w)), Math.max(1, Math.ceil(h))];
  const surface = env.scratch(SURFACE, sw, sh);
  if (!surface) return false;
  const g = surface.ctx;
  g.save();
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.globalAlpha = 1;
  g.globalCompositeOperation = "source-over";
  g.filter = "none";
  g.clearRect(0, 0, sw, sh);
  const onSurface = { x: 0, y: 0, w, h };
  fw.drawingOn = g;
  drawCardContent(g, fw, onSurface, { overlays: true, squareTop: false, squareBottom: false });
  if (project.pops.some((p) => p.start < t && t < p.end)) {
    const shown = fw.shown();
    if (shown) drawPopOuts(g, w, h, project, t, shown, fw.zoom.crop, shown.srcX ?? 0, shown.srcY ?? 0, onSurface, r, null, null);
  }
  if (cam3d.edgeBlur > 0.01) softenEdges(g, fw, w, h, cam3d.edgeBlur * 0.07 * Math.min(w, h));
  g.restore();
  fw.mark("pop-outs and soft edges");
  fw.drawingOn = undefined;
  drawCameraPlane(ctx, surface.canvas, w, h, cam3d, input.W, input.H, S.background, env);
  fw.mark("3D plane");
  drawBeside(ctx, fw);
  fw.mark("webcam beside the card");
  return true;
}

/**
 * Paints the whole frame (every pixel) and its overlays. False when a privacy blur could not be
 * kept (no work canvas: the region was covered opaque or a layer showing the picture was left
 * out), so an export can stop rather than write such a frame. `marks`, when given, hears the
 * name of each step as it ends (a benchmark's clock).
 */
export function composeFrame(ctx: Ctx2D, input: FrameInput, env: RenderEnv, marks?: StepMarks): boolean {
  const { layout, webcam, project, W, H, t } = input;
  if (layout) {
    layout.bubble = null;
    layout.pops.clear();
    layout.texts.clear();
    layout.fx.clear();
  }
  const fw = frameWork(input, env, marks);
  const shake = cameraShakeAt(project.fx, t, W, H);
  if (shake) {
    ctx.save();
    ctx.translate(W / 2 + shake.dx, H / 2 + shake.dy);
    ctx.scale(shake.scale, shake.scale);
    ctx.translate(-W / 2, -H / 2);
  }
  const { cam } = fw;
  const full = webcam !== undefined && isMode(cam.look, "full") && !cam.transitioning;
  // A still backdrop behind a flat card, unshaken, is kept with the card's shadow (drawFlat).
  const still = stillBackdrop(fw);
  const later = !shake && !full && !fw.cam3d && still !== null;
  if (!later) {
    drawBackdrop(ctx, fw, still);
    fw.mark("backdrop");
  }
  if (webcam && full) {
    drawFullFrameCamera(ctx, W, H, webcam, fw.S, cam.look!);
    fw.mark("full-frame webcam");
  } else {
    if (layout) {
      layout.card = { ...fw.card.card };
      layout.crop = { ...fw.zoom.crop };
    }
    if (!fw.cam3d) drawFlat(ctx, fw, later ? still : null);
    else if (!draw3D(ctx, fw, fw.cam3d)) {
      if (shake) ctx.restore();
      return fw.ok;
    }
  }
  composeOverlays(ctx, input, env, marks);
  // The finish: the shake undone, its white flash, then the glitch over the finished frame.
  if (shake) {
    ctx.restore();
    if (shake.flash > 0.005) {
      ctx.save();
      ctx.fillStyle = `rgba(255,255,255,${shake.flash.toFixed(3)})`;
      ctx.fillRect(0, 0, W, H);
      ctx.restore();
    }
  }
  if (project.fx.length > 0) {
    drawGlitch(ctx, project.fx, W, H, t, env);
    fw.mark("shake flash and glitch");
  }
  return fw.ok;
}

/** The last pass over the finished frame: frame effects, overlay sections, then the text overlays in force, recorded in the layout. */
export function composeOverlays(ctx: Ctx2D, input: FrameInput, env: RenderEnv, marks?: StepMarks): void {
  const { W, H, project, t, layout } = input;
  const S = project.style;
  if (project.fx.length > 0) {
    drawFrameEffect(ctx, project.fx, W, H, t, env, layout?.fx);
    marks?.("frame effects");
  }
  if (project.inserts.some((s) => s.mode === "overlay")) {
    drawOverlaySections(ctx, W, H, project.inserts, t, { key: S.background, blur: S.bgBlur || 0, dim: S.bgDim || 0 }, env);
    marks?.("overlay sections");
  }
  for (const text of project.texts) {
    if (!(text.start <= t && t <= text.end)) continue;
    const rect = drawTextOverlay(ctx, W, H, text, t, env);
    if (rect && layout) layout.texts.set(text.id, rect);
    marks?.("texts");
  }
}
