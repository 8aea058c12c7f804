// Title, chapter and quote: kinds that are one heading with a line or two around it.
import { easeOutCubic } from "../../../../base/easing";
import { wrapText } from "../../../text/wrap";
import { roundRectPath } from "../../../text/path";
import type { KindDrawer } from "../drawSection";
import { drawAnimatedLine, drawAnimatedParagraph } from "../motion";
import { drawBadge } from "../plates";
import { sectionState } from "../state";
import { alignedLeft, anchorX, isLightPalette, mulAlpha, rgba, sectionFont, unit } from "../util";
import { headingParagraph, progress } from "./common";

export const drawTitle: KindDrawer = (ctx, W, H, s, palette, c) => {
  const R = sectionState.R;
  const size = 0.11 * R;
  const x = anchorX(W, s.textAlign);
  const align = s.textAlign;
  ctx.font = sectionFont(700, size, s.font);
  const titleH = s.title ? wrapText(ctx, s.title, 0.82 * W).length * 1.08 * size : 0;
  const u = 0.042 * R;
  const subH = s.subtitle ? 2.4 * u : 0;
  const ruleH = s.accentBar ? 0.5 * size : 0.15 * size;
  const top = 0.47 * H - (titleH + subH + ruleH) / 2;

  drawBadge(ctx, s.badge, x, top - 0.45 * size, 0.024 * R, palette, align, progress(c, 0, 0.5));
  headingParagraph(ctx, s, palette, s.title, x, top + 0.54 * size, size, 0.82 * W, align, progress(c, 0, 0.7), 1.08);
  if (s.accentBar) {
    const w = 0.12 * W * easeOutCubic(progress(c, 0.35, 0.5));
    if (w > 0) {
      roundRectPath(ctx, alignedLeft(x, w, align), top + titleH + 0.2 * size, w, Math.max(2, 0.008 * R), 0.004 * R);
      ctx.fillStyle = palette.accent;
      ctx.fill();
    }
  }
  if (s.subtitle) {
    ctx.font = sectionFont(600, u, s.font);
    const y = top + titleH + ruleH + 0.9 * u;
    drawAnimatedParagraph(ctx, s.subtitle, x, y, u, 0.7 * W, palette.dim, align, s.anim, progress(c, 0.45, 0.6));
  }
};

/** Always left-aligned: the subtitle is the chapter's number. */
export const drawChapter: KindDrawer = (ctx, W, H, s, palette, c) => {
  const R = sectionState.R;
  const size = 0.13 * R;
  const n = 0.05 * R;
  const x = 0.12 * W;
  const y0 = 0.5 * H;
  const reveal = easeOutCubic(unit(c / 0.5));
  if (s.subtitle && reveal > 0) {
    ctx.save();
    mulAlpha(ctx, reveal);
    ctx.font = sectionFont(700, n, s.font);
    const py = y0 - 0.85 * size - 0.85 * n;
    roundRectPath(ctx, x, py - 0.8 * n, ctx.measureText(s.subtitle).width + 1.2 * n, 1.6 * n, 0.8 * n);
    ctx.fillStyle = rgba(palette.accent, isLightPalette(palette) ? 0.14 : 0.22);
    ctx.fill();
    ctx.fillStyle = palette.accent;
    ctx.textAlign = "left";
    ctx.fillText(s.subtitle, x + 0.6 * n, py);
    ctx.restore();

    ctx.save();
    mulAlpha(ctx, 0.07 * reveal);
    ctx.font = sectionFont(700, 0.62 * H, s.font);
    ctx.textAlign = "right";
    ctx.fillStyle = palette.text;
    ctx.fillText(s.subtitle, 0.92 * W, 0.5 * H + (1 - reveal) * 0.05 * R);
    ctx.restore();
  }
  headingParagraph(ctx, s, palette, s.title, x, y0 + 0.1 * size, size, 0.78 * W, "left", progress(c, 0.15, 0.7), 1.08);
  const rule = 0.76 * W * easeOutCubic(progress(c, 0.3, 0.7));
  if (rule > 0) {
    ctx.fillStyle = rgba(palette.text, 0.25);
    ctx.fillRect(x, 0.72 * H, rule, Math.max(1, 0.003 * R));
  }
  if (s.body) {
    const b = 0.036 * R;
    ctx.font = sectionFont(600, b, s.font);
    drawAnimatedParagraph(ctx, s.body, x, 0.72 * H + 1.6 * b, b, 0.7 * W, palette.dim, "left", s.anim, progress(c, 0.5, 0.6));
  }
};

export const drawQuote: KindDrawer = (ctx, W, H, s, palette, c) => {
  const R = sectionState.R;
  const portrait = sectionState.portrait;
  const mark = easeOutCubic(unit(c / 0.5));
  if (mark > 0) {
    ctx.save();
    mulAlpha(ctx, 0.35 * mark);
    ctx.font = sectionFont(700, 0.3 * R, "serif");
    ctx.textAlign = "left";
    ctx.fillStyle = palette.accent;
    const mx = s.textAlign === "right" ? 0.7 * W : portrait ? 0.1 * W : 0.14 * W;
    ctx.fillText("\u201c", mx, 0.48 * H - 0.16 * R);
    ctx.restore();
  }
  const q = 0.062 * R;
  const width = (portrait ? 0.8 : 0.66) * W;
  const x = anchorX(W, s.textAlign);
  ctx.font = sectionFont(500, q, s.font);
  const height = s.body ? wrapText(ctx, s.body, width).length * 1.3 * q : 0;
  if (s.body)
    drawAnimatedParagraph(
      ctx,
      s.body,
      x,
      0.48 * H - height / 2 + 0.5 * q,
      q,
      width,
      palette.text,
      s.textAlign,
      s.anim,
      progress(c, 0.1, 1),
      1.3,
    );
  if (s.subtitle) {
    const a = 0.038 * R;
    ctx.font = sectionFont(700, a, s.font);
    const y = 0.48 * H + height / 2 + 0.9 * a;
    drawAnimatedLine(ctx, `\u2014 ${s.subtitle}`, x, y, a, palette.dim, s.textAlign, "fade", progress(c, 0.9, 0.6));
  }
};
