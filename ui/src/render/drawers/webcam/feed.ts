// The feed itself: the part of the webcam frame a target shows (punch-in and pan), its colour
// grade as a canvas filter, the mirror and the vignette.
import { clamp01 } from "../../../base/math";
import type { WebcamStyle } from "../../../model/webcamStyle";
import type { CropRect, Ctx2D, Rect, WebcamFrame } from "../../types";
import { isOn, lookMode } from "./values";

const clamp = (v: number, lo: number, hi: number): number => Math.min(Math.max(v, lo), hi);

/** The frame's rectangle a target of the given aspect shows: the largest of that aspect, punched in and panned. */
export function webcamCrop(
  webcam: WebcamFrame,
  look: Pick<WebcamStyle, "camZoom" | "camPanX" | "camPanY">,
  aspect: number,
): CropRect {
  const fw = Math.max(1, webcam.width);
  const fh = Math.max(1, webcam.height);
  const a = aspect > 0 && Number.isFinite(aspect) ? aspect : fw / fh;
  const z = Math.max(1, look.camZoom);
  const [bw, bh] = fw / a > fh ? [fh * a, fh] : [fw, fw / a];
  const [sw, sh] = [bw / z, bh / z];
  const [cw, ch] = [fw - sw, fh - sh];
  return { sx: clamp(cw / 2 + look.camPanX * cw, 0, cw), sy: clamp(ch / 2 + look.camPanY * ch, 0, ch), sw, sh };
}

type GradeFields = Pick<WebcamStyle, "soften" | "hue" | "grayscale" | "brightness" | "contrast" | "saturation">;

/** The grade as canvas filter text; soften blurs only when the drawn size is given. */
export function webcamFilter(look: GradeFields, size = 0): string {
  const parts: string[] = [];
  if (look.soften > 0.01 && size > 0) parts.push(`blur(${(look.soften * size * 0.012).toFixed(2)}px)`);
  if (Math.abs(look.hue) > 0.5) parts.push(`hue-rotate(${Math.round(look.hue)}deg)`);
  if (look.grayscale > 0.01) parts.push(`grayscale(${look.grayscale.toFixed(2)})`);
  if (Math.abs(look.brightness - 1) > 0.01) parts.push(`brightness(${look.brightness.toFixed(2)})`);
  if (Math.abs(look.contrast - 1) > 0.01) parts.push(`contrast(${look.contrast.toFixed(2)})`);
  if (Math.abs(look.saturation - 1) > 0.01) parts.push(`saturate(${look.saturation.toFixed(2)})`);
  return parts.length > 0 ? parts.join(" ") : "none";
}

/** Draws the crop into the target, mirrored when asked, under the given filter. */
export function drawFeed(ctx: Ctx2D, webcam: WebcamFrame, look: WebcamStyle, target: Rect, filter: string): void {
  const c = webcamCrop(webcam, look, target.w / target.h);
  ctx.save();
  ctx.filter = filter;
  if (isOn(look.mirror)) {
    ctx.translate(target.x + target.w, target.y);
    ctx.scale(-1, 1);
    ctx.drawImage(webcam.source, c.sx, c.sy, c.sw, c.sh, 0, 0, target.w, target.h);
  } else ctx.drawImage(webcam.source, c.sx, c.sy, c.sw, c.sh, target.x, target.y, target.w, target.h);
  ctx.restore();
}

/** The feed in rect: covering it, or letterboxed with "contain" outside a bubble; then the vignette. */
export function drawWebcamImage(ctx: Ctx2D, webcam: WebcamFrame, look: WebcamStyle, rect: Rect): void {
  let target = rect;
  if (look.fit === "contain" && lookMode(look) !== "bubble") {
    const s = Math.min(rect.w / Math.max(1, webcam.width), rect.h / Math.max(1, webcam.height));
    const [w, h] = [Math.max(1, webcam.width) * s, Math.max(1, webcam.height) * s];
    target = { x: rect.x + (rect.w - w) / 2, y: rect.y + (rect.h - h) / 2, w, h };
  }
  if (!(target.w > 0 && target.h > 0)) return;
  drawFeed(ctx, webcam, look, target, webcamFilter(look, Math.min(target.w, target.h)));
  const v = clamp01(look.vignette);
  if (v > 0.01) {
    const [cx, cy] = [rect.x + rect.w / 2, rect.y + rect.h / 2];
    const g = ctx.createRadialGradient(cx, cy, 0.3 * Math.min(rect.w, rect.h), cx, cy, Math.hypot(rect.w, rect.h) / 2);
    g.addColorStop(0, "rgba(0,0,0,0)");
    g.addColorStop(1, `rgba(0,0,0,${(0.85 * v).toFixed(3)})`);
    ctx.save();
    ctx.fillStyle = g;
    ctx.fillRect(rect.x, rect.y, rect.w, rect.h);
    ctx.restore();
  }
}
