// The camera in each of its places: a bubble on the card (with the screen pushed back behind
// it), a pane beside the card, the card itself during a transition, the morph between two
// outlines, and the settled full-frame camera.
import { clamp01 } from "../../../base/math";
import type { ProjectStyle } from "../../../model/style";
import type { WebcamStyle } from "../../../model/webcamStyle";
import type { RenderEnv } from "../../env";
import { roundRectPath } from "../../text/path";
import { drawPictureRect } from "../pictureRect";
import type { CropRect, Ctx2D, PictureSource, Rect, WebcamFrame } from "../../types";
import type { BubbleBehaviour } from "./behaviour";
import { drawNameTag, drawWebcamBackdrop, drawWebcamBorder, drawWebcamShadow, type OutlinePath } from "./decor";
import { drawFeed, drawWebcamImage, webcamFilter } from "./feed";
import { bubbleRect } from "./layout";
import { insetRect, morphPath, outlineProfile, webcamShapePath, type MorphShape } from "./outline";
import { isOn, numOr, textOr } from "./values";

const MIN_CAMERA_PX = 4;
const tooSmall = (r: Rect): boolean => !(r.w >= MIN_CAMERA_PX && r.h >= MIN_CAMERA_PX);

/** The rounded rectangle inset by the given amount, its radius shrinking with it; empty when nothing is left. */
function roundedOutline(ctx: Ctx2D, rect: Rect, radius: number): OutlinePath {
  return (inset) => {
    const r = insetRect(rect, inset);
    if (r) roundRectPath(ctx, r.x, r.y, r.w, r.h, Math.max(0, radius - inset));
    else ctx.beginPath();
  };
}

/** Fills the outline dark (what shows while the feed has no picture), clips to it and draws the feed. */
function drawClippedFeed(ctx: Ctx2D, webcam: WebcamFrame, look: WebcamStyle, rect: Rect, outline: () => void): void {
  ctx.save();
  outline();
  ctx.fillStyle = "#111";
  ctx.fill();
  ctx.clip();
  drawWebcamImage(ctx, webcam, look, rect);
  ctx.restore();
}

/** Darkens and blurs the recording card behind a bubble, inside the card's rounded outline. */
export function drawScreenBehind(
  ctx: Ctx2D,
  look: Pick<WebcamStyle, "screenBlur" | "screenDim">,
  picture: PictureSource,
  crop: CropRect,
  ox: number,
  oy: number,
  x: number,
  y: number,
  w: number,
  h: number,
  radius: number,
): void {
  const b = clamp01(numOr(look.screenBlur, 0));
  const d = clamp01(numOr(look.screenDim, 0));
  if (b <= 0.01 && d <= 0.001) return;
  ctx.save();
  roundRectPath(ctx, x, y, w, h, radius);
  ctx.clip();
  if (b > 0.01 && w > 0) {
    const g = b * 0.04 * Math.min(w, h);
    // The margin gives the blur real pixels beyond the card's edge, so no dark fringe shows.
    const m = Math.ceil(2 * g + 2);
    const ms = (m * crop.sw) / w;
    ctx.filter = `blur(${g.toFixed(1)}px)`;
    drawPictureRect(
      ctx,
      picture,
      ox,
      oy,
      { x: crop.sx - ms, y: crop.sy - ms, w: crop.sw + 2 * ms, h: crop.sh + 2 * ms },
      { x: x - m, y: y - m, w: w + 2 * m, h: h + 2 * m },
    );
    ctx.filter = "none";
  }
  if (d > 0.001) {
    ctx.fillStyle = `rgba(0,0,0,${d.toFixed(3)})`;
    ctx.fillRect(x, y, w, h);
  }
  ctx.restore();
}

/**
 * The bubble on the card (x, y, w, h): backdrop, shadow, shaped feed, border and name tag,
 * tilted and scaled about its centre. Answers the bubble's rectangle before tilt and scale.
 */
export function drawBubble(
  ctx: Ctx2D,
  x: number,
  y: number,
  w: number,
  h: number,
  webcam: WebcamFrame,
  look: WebcamStyle,
  behaviour: BubbleBehaviour | null,
  env: RenderEnv,
): Rect {
  const r = bubbleRect(look, x, y, w, h);
  if (behaviour) {
    r.x += behaviour.ox;
    r.y += behaviour.oy;
  }
  ctx.save();
  ctx.globalAlpha *= clamp01(look.opacity) * (behaviour ? clamp01(behaviour.alpha) : 1);
  const angle = (numOr(look.rotate, 0) * Math.PI) / 180 + (behaviour?.rot ?? 0);
  const scale = behaviour?.scale ?? 1;
  if (Math.abs(angle) > 0.0005 || Math.abs(scale - 1) > 0.0005) {
    const [cx, cy] = [r.x + r.w / 2, r.y + r.h / 2];
    ctx.translate(cx, cy);
    ctx.rotate(angle);
    ctx.scale(scale, scale);
    ctx.translate(-cx, -cy);
  }
  drawWebcamBackdrop(ctx, look, r);
  drawWebcamShadow(ctx, look, r, null, env);
  drawClippedFeed(ctx, webcam, look, r, () => webcamShapePath(ctx, look, r));
  if (isOn(look.border)) {
    const width = Math.max(1.5, look.borderWidth * Math.min(r.w, r.h) * 0.06);
    drawWebcamBorder(ctx, look, r, width, (inset) => webcamShapePath(ctx, look, r, inset));
  }
  drawNameTag(ctx, look, r, 0.12);
  ctx.restore();
  return r;
}

/** The camera's own pane beside the card, its corners following the card's. */
export function drawSplitPane(
  ctx: Ctx2D,
  pane: Rect,
  webcam: WebcamFrame,
  look: WebcamStyle,
  cardRadius: number,
  styleShadow: number,
  hasBackground: boolean,
  env: RenderEnv,
): void {
  if (tooSmall(pane)) return;
  const radius = Math.min(Math.min(pane.w, pane.h) / 2, cardRadius * Math.max(0, look.paneCorner));
  ctx.save();
  ctx.globalAlpha *= clamp01(look.opacity);
  if (hasBackground && (isOn(look.shadow) || styleShadow > 0.01)) {
    // Without a shadow of its own the pane takes a lighter one from the card's.
    const shadowStrength = isOn(look.shadow) ? look.shadowStrength : styleShadow * 0.6;
    drawWebcamShadow(ctx, { ...look, shadow: true, shadowStrength }, pane, radius, env);
  }
  drawClippedFeed(ctx, webcam, look, pane, () => roundRectPath(ctx, pane.x, pane.y, pane.w, pane.h, radius));
  if (isOn(look.border)) {
    const width = Math.max(1.5, look.borderWidth * Math.min(pane.w, pane.h) * 0.02);
    drawWebcamBorder(ctx, look, pane, width, roundedOutline(ctx, pane, radius));
  }
  drawNameTag(ctx, { ...look, labelPos: "inside", shape: "square" }, pane, 0.05);
  ctx.restore();
}

/** The camera filling the card while a full-frame look comes or goes: no border, shadow or tag. */
export function drawCardCamera(ctx: Ctx2D, rect: Rect, webcam: WebcamFrame, look: WebcamStyle, radius: number): void {
  if (tooSmall(rect)) return;
  ctx.save();
  ctx.globalAlpha *= clamp01(look.opacity);
  drawClippedFeed(ctx, webcam, look, rect, () => roundRectPath(ctx, rect.x, rect.y, rect.w, rect.h, radius));
  ctx.restore();
}

/** One camera bending from outline a into outline b at k; look is the blend of the two looks. */
export function drawMorphingCamera(
  ctx: Ctx2D,
  rect: Rect,
  webcam: WebcamFrame,
  look: WebcamStyle,
  a: MorphShape,
  b: MorphShape,
  k: number,
  env: RenderEnv,
): void {
  if (tooSmall(rect)) return;
  const [pa, pb] = [outlineProfile(env, a.shape, a.corner), outlineProfile(env, b.shape, b.corner)];
  const path: OutlinePath = (inset) => morphPath(ctx, rect, inset, k, pa, pb);
  const m = Math.min(rect.w, rect.h);
  ctx.save();
  ctx.globalAlpha *= clamp01(look.opacity);
  const angle = (numOr(look.rotate, 0) * Math.PI) / 180;
  if (Math.abs(angle) > 0.0005) {
    const [cx, cy] = [rect.x + rect.w / 2, rect.y + rect.h / 2];
    ctx.translate(cx, cy);
    ctx.rotate(angle);
    ctx.translate(-cx, -cy);
  }
  drawWebcamBackdrop(ctx, look, rect, path);
  if (isOn(look.shadow)) {
    // Its own save: the feed and the border must not cast this shadow again.
    ctx.save();
    ctx.shadowColor = "rgba(0,0,0,0.45)";
    ctx.shadowBlur = 0.18 * m;
    ctx.shadowOffsetY = 0.05 * m;
    path(0);
    ctx.fillStyle = "#111";
    ctx.fill();
    ctx.restore();
  }
  ctx.save();
  path(0);
  ctx.fillStyle = "#111";
  ctx.fill();
  ctx.clip();
  // The morph changes size every frame: the grade goes without its size-bound blur and vignette.
  drawFeed(ctx, webcam, look, rect, webcamFilter(look));
  ctx.restore();
  if (isOn(look.border)) {
    const width = Math.max(1.5, look.borderWidth * m * 0.06);
    ctx.lineJoin = "round";
    ctx.strokeStyle = textOr(look.borderColor, "#ffffff");
    ctx.lineWidth = width;
    path(width / 2);
    ctx.stroke();
  }
  ctx.restore();
}

export type FullFrameStyle = Pick<ProjectStyle, "padding" | "radius" | "shadow" | "background">;

/** The settled full-frame camera: the feed as the card, with the card's shadow and light edge. */
export function drawFullFrameCamera(
  ctx: Ctx2D,
  W: number,
  H: number,
  webcam: WebcamFrame,
  style: FullFrameStyle,
  look: WebcamStyle,
): void {
  const minSide = Math.min(W, H);
  const pad = style.padding * minSide;
  const [aw, ah] = [W - 2 * pad, H - 2 * pad];
  const s = Math.min(aw / Math.max(1, webcam.width), ah / Math.max(1, webcam.height));
  const [w, h] = [Math.max(1, webcam.width) * s, Math.max(1, webcam.height) * s];
  if (!(w > 0 && h > 0)) return;
  const rect = { x: pad + (aw - w) / 2, y: pad + (ah - h) / 2, w, h };
  const radius = (style.radius * minSide) / 1080;
  const k = minSide / 1080;
  ctx.save();
  if (style.shadow > 0.01 && style.background !== "none") {
    ctx.save();
    ctx.shadowColor = `rgba(0,0,0,${(0.55 * style.shadow).toFixed(3)})`;
    ctx.shadowBlur = 60 * style.shadow * k;
    ctx.shadowOffsetY = 18 * style.shadow * k;
    roundRectPath(ctx, rect.x, rect.y, w, h, radius);
    ctx.fillStyle = "#000";
    ctx.fill();
    ctx.restore();
  }
  ctx.save();
  ctx.globalAlpha *= clamp01(look.opacity);
  drawClippedFeed(ctx, webcam, look, rect, () => roundRectPath(ctx, rect.x, rect.y, w, h, radius));
  ctx.restore();
  if (isOn(look.border)) {
    const width = Math.max(1.5, look.borderWidth * Math.min(w, h) * 0.02);
    drawWebcamBorder(ctx, look, rect, width, roundedOutline(ctx, rect, radius));
  }
  drawNameTag(ctx, { ...look, labelPos: "inside", shape: "square" }, rect, 0.045);
  roundRectPath(ctx, rect.x + 0.5, rect.y + 0.5, w - 1, h - 1, radius);
  ctx.strokeStyle = "rgba(255,255,255,0.10)";
  ctx.lineWidth = 1;
  ctx.stroke();
  ctx.restore();
}
