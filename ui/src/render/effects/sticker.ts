// Stickers: an emoji, a picture or an animated GIF that pops in and keeps moving.
import { easeOutBack, easeOutCubic, easeSpring } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import type { Ctx2D } from "../types";
import { recordHit, type FrameCall } from "./drawer";

/** The emoji faces in order; the first is the bundled stand-in, so frames match on every machine. */
export const EMOJI_FAMILIES = '"Segoe UI Emoji", "Apple Color Emoji", "Noto Color Emoji", sans-serif';

/** A sticker without a picture file shows its emoji. */
export const stickerShowsEmoji = (e: Pick<Effect, "source" | "file">): boolean => e.source === "emoji" || e.file === "";

export interface StickerMotion {
  scale: number;
  /** Upward is negative, pixels. */
  lift: number;
  /** Radians. */
  rotation: number;
}

/** Where the sticker's motion has it `elapsed` seconds after its start, p pixels tall. */
export function stickerMotion(e: Pick<Effect, "motion" | "bob">, elapsed: number, pin: number, p: number): StickerMotion {
  const y = clamp01(e.bob);
  switch (e.motion) {
    case "bounce":
      return { scale: easeOutBack(pin), lift: -Math.abs(Math.sin(6 * elapsed)) * 0.18 * p * y, rotation: 0 };
    case "wiggle":
      return { scale: easeOutBack(pin), lift: 0, rotation: Math.sin(9 * elapsed) * 0.22 * y };
    case "float":
      return {
        scale: easeOutCubic(pin),
        lift: Math.sin(2.2 * elapsed) * 0.12 * p * y,
        rotation: Math.sin(1.4 * elapsed) * 0.08 * y,
      };
    case "spin":
      return { scale: easeOutBack(pin), lift: 0, rotation: elapsed * (0.5 + 3 * y) };
    default:
      return { scale: easeSpring(pin) * (1 + 0.04 * y * Math.sin(3 * elapsed)), lift: 0, rotation: 0 };
  }
}

export function drawSticker(ctx: Ctx2D, e: Effect, call: FrameCall): void {
  const { env, W, H, t, timing } = call;
  const c = Math.min(W, H);
  const p = Math.max(16, e.size * c);
  const [cx, cy] = [e.lx * W, e.ly * H];
  const wantsMedia = !stickerShowsEmoji(e);
  const media = wantsMedia ? env.sticker(e.file) : undefined;
  const width = media ? p * (media.width / Math.max(1, media.height)) : p;
  recordHit(call, e, { x: cx - 0.55 * width, y: cy - 0.55 * p, w: 1.1 * width, h: 1.1 * p });
  // A picture that has not loaded yet draws nothing; the drawer never waits for it.
  if (wantsMedia && !media) return;
  const elapsed = t - e.start;
  const motion = stickerMotion(e, elapsed, timing.pin, p);
  // The editor's opacity runs from 0.1; a stored 0 means "not set".
  const opacity = e.strength > 0 ? clamp01(e.strength) : 1;
  const alpha = Math.min(1, 1.5 * timing.weight) * opacity;
  if (!(alpha > 0.002) || !(Math.abs(motion.scale) > 1e-4)) return;
  ctx.save();
  ctx.globalAlpha *= alpha;
  ctx.translate(cx, cy + motion.lift);
  ctx.rotate(motion.rotation + (e.rotate * Math.PI) / 180);
  ctx.scale(motion.scale * (e.reverse ? -1 : 1), motion.scale);
  if (media) {
    // A GIF plays from the effect's start and loops, whatever its own length.
    const frame = media.frame(elapsed);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
    ctx.drawImage(frame, -width / 2, -p / 2, width, p);
  } else {
    ctx.font = `${p.toFixed(1)}px ${EMOJI_FAMILIES}`;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.shadowColor = "rgba(0,0,0,0.3)";
    ctx.shadowBlur = 0.12 * p;
    ctx.shadowOffsetY = 0.05 * p;
    ctx.fillStyle = "#000000";
    ctx.fillText(e.text.trim() || "👍", 0, 0.06 * p);
  }
  ctx.restore();
}
