// The end card: its own logo, thanks, a pulsing button and the handles.
import { easeOutBack, easeOutCubic } from "../../../../base/easing";
import { clamp01 } from "../../../../base/math";
import { roundRectPath } from "../../../text/path";
import { wrapText } from "../../../text/wrap";
import type { KindDrawer } from "../drawSection";
import { sectionPicture } from "../media";
import { drawAnimatedParagraph } from "../motion";
import { drawBadge, drawPillRow } from "../plates";
import { sectionState } from "../state";
import { contrastColour, mulAlpha, rgba, sectionFont } from "../util";
import { nonBlank, progress } from "./common";

/** The button's pulse at running time `time`. */
export const ctaPulse = (time: number): number => 1 + 0.025 * Math.sin(4 * (Number.isFinite(time) ? time : 0));

export const drawEndCard: KindDrawer = (ctx, W, H, s, palette, c, _box, env, _local, time) => {
  const R = sectionState.R;
  const logo = sectionPicture(env, s.logo);
  let y = 0.34 * H;
  if (logo) {
    const lh = H * Math.max(0.05, Number.isFinite(s.logoSize) ? s.logoSize : 0.12) * 1.4;
    const lw = (lh * logo.width) / Math.max(1, logo.height);
    const b = easeOutBack(clamp01(c / 0.6));
    ctx.save();
    mulAlpha(ctx, clamp01(3 * c));
    ctx.translate(W / 2, 0.3 * H);
    ctx.scale(b, b);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
    ctx.drawImage(logo.source, -lw / 2, -lh / 2, lw, lh);
    ctx.restore();
    y = 0.3 * H + 0.7 * lh + 0.04 * R;
  }
  const x = W / 2;
  const bsz = 0.024 * R;
  if (s.badge) {
    drawBadge(ctx, s.badge, x, y + 0.95 * bsz, bsz, palette, "center", progress(c, 0, 0.5));
    y += 1.9 * bsz + 0.6 * bsz;
  }
  const ts = 0.09 * R;
  if (s.title) {
    ctx.font = sectionFont(700, ts, s.font);
    y += drawAnimatedParagraph(
      ctx,
      s.title,
      x,
      y + 0.55 * ts,
      ts,
      0.8 * W,
      palette.text,
      "center",
      s.anim,
      progress(c, 0.2, 0.7),
      1.1,
      true,
    );
  }
  const ss = 0.04 * R;
  if (s.subtitle) {
    ctx.font = sectionFont(600, ss, s.font);
    y += 0.3 * ss;
    y += drawAnimatedParagraph(
      ctx,
      s.subtitle,
      x,
      y + 0.625 * ss,
      ss,
      0.8 * W,
      palette.dim,
      "center",
      s.anim,
      progress(c, 0.45, 0.6),
    );
  }
  const bs = 0.045 * R;
  if (s.cta) {
    y += 0.9 * bs;
    const q = progress(c, 0.7, 0.5);
    if (q > 0) {
      ctx.save();
      ctx.font = sectionFont(700, bs, s.font);
      const label = wrapText(ctx, s.cta, 0.8 * W)[0] ?? "";
      const [bw, bh] = [ctx.measureText(label).width + 2.2 * bs, 2 * bs];
      const cy = y + bh / 2;
      const k = easeOutBack(q) * ctaPulse(time);
      mulAlpha(ctx, easeOutCubic(q));
      ctx.translate(x, cy);
      ctx.scale(k, k);
      ctx.shadowColor = rgba(palette.accent, 0.5);
      ctx.shadowBlur = 1.2 * bs;
      roundRectPath(ctx, -bw / 2, -bh / 2, bw, bh, bh / 2);
      ctx.fillStyle = palette.accent;
      ctx.fill();
      ctx.shadowColor = "transparent";
      ctx.textAlign = "center";
      ctx.fillStyle = contrastColour(palette.accent);
      ctx.fillText(label, 0, 0.03 * bs);
      ctx.restore();
    }
    y += 2 * bs;
  }
  const handles = nonBlank(s.items);
  const ps = 0.03 * R;
  if (handles.length) drawPillRow(ctx, handles, x, y + 0.8 * ps + 0.85 * ps, ps, palette, progress(c, 1.1, 0.8));
};
