// One section card at one instant: background, tint, light, decoration and pattern, the
// transitioned card and content, then frame, progress bar and logo.
import { easeOutCubic } from "../../../base/easing";
import { isHexColor } from "../../../base/color";
import { clamp01 } from "../../../base/math";
import type { Section, SectionKind } from "../../../model/elements/section";
import { sectionTheme } from "../../../model/sectionLooks";
import type { RenderEnv } from "../../env";
import type { Ctx2D, Rect, SizedSource } from "../../types";
import { drawBackground } from "../background";
import { drawDecoration, drawPattern } from "./ambient";
import { applyTransition, drawProgressBar, drawSectionFrame } from "./chrome";
import { drawBlurred } from "../../filterLayer";
import { layerPlace } from "./layer";
import { sectionPalette } from "./palette";
import { pictureFullBleedDrawers, pictureKindDrawers } from "./kinds/pictureKinds";
import { wordKindDrawers } from "./kinds/wordKinds";
import { sectionPicture } from "./media";
import { drawCardPlate } from "./plates";
import { sectionState, setSectionState } from "./state";
import { mulAlpha, rgba, setTracking, unit, type SectionPalette } from "./util";

/** The project's own background, repeated by sections whose `bg` is "inherit". */
export interface ProjectBackground {
  key: string;
  blur: number;
  dim: number;
}

/**
 * Draws one kind's content. `c` is the content time (seconds, delayed behind the cut-in and
 * scaled by the entrance speed), `box` the frame inset by 10 %, `local` the section's own time.
 * `time` the running time of the endless motions. The section's title and subtitle are already
 * upper-cased when it asks for capitals.
 */
export type KindDrawer = (
  ctx: Ctx2D,
  W: number,
  H: number,
  section: Section,
  palette: SectionPalette,
  c: number,
  box: Rect,
  env: RenderEnv,
  local: number,
  time: number,
) => void;

/** The content of each kind; a kind without a drawer shows its background, chrome and logo only. */
// Every kind has its drawer: the compiler names a kind left without one.
export const kindDrawers: Record<SectionKind, KindDrawer> = {
  ...wordKindDrawers,
  ...pictureKindDrawers,
};

/** Full-bleed pictures drawn under the content transform (the hero and split kinds). */
export const fullBleedDrawers: Partial<Record<SectionKind, KindDrawer>> = {
  ...pictureFullBleedDrawers,
};

const EMPTY_BG = "#1c1c1e";

/** The `bg` a section draws with: a between section cannot show the recording under it. */
export function effectiveBg(section: Pick<Section, "bg" | "mode">): string {
  return section.bg === "video" && section.mode !== "overlay" ? "theme" : section.bg;
}

/** The transition length a section draws with: at least 0.05 s. */
export function transitionSeconds(transDur: number): number {
  return Number.isFinite(transDur) ? Math.max(0.05, transDur) : 0.5;
}

export function sectionContentTime(section: Pick<Section, "animSpeed" | "transDur">, local: number): number {
  const d = transitionSeconds(section.transDur);
  const speed = section.animSpeed || 1;
  return Math.max(0, local - 0.35 * d) * Math.min(3, Math.max(0.25, Number.isFinite(speed) ? speed : 1));
}

export function drawSection(
  ctx: Ctx2D,
  W: number,
  H: number,
  section: Section,
  local: number,
  project: ProjectBackground,
  env: RenderEnv,
  time: number,
): void {
  if (!(W >= 1 && H >= 1)) return;
  ctx.save();
  const theme = sectionTheme(section.theme);
  const bg = effectiveBg(section);
  const key = bg === "inherit" ? project.key : bg === "theme" ? theme.bg : bg === "image" || bg === "video" ? EMPTY_BG : bg;
  const [blur, dim] = bg === "inherit" ? [project.blur, project.dim] : bg === "theme" ? [0, 0] : [section.bgBlur, section.bgDim];

  const d = transitionSeconds(section.transDur);
  const duration = section.duration;
  const pin = clamp01(local / d);
  const pout = clamp01((duration - local) / d);
  const v = bg === "video" ? Math.min(easeOutCubic(pin), easeOutCubic(pout)) : 1;

  const picture = bg === "image" ? sectionPicture(env, section.bgImage) : undefined;
  if (bg === "video") frostRecording(ctx, W, H, blur * v, dim * v, env);
  else if (picture) drawPictureBackground(ctx, W, H, picture, blur, dim);
  else drawBackground(ctx, W, H, key, env, blur, dim);

  if (section.bgTintAmount > 0.005) {
    ctx.save();
    mulAlpha(ctx, unit(section.bgTintAmount) * 0.85 * v);
    ctx.fillStyle = isHexColor(section.bgTint) ? section.bgTint : "#1c1c1e";
    ctx.fillRect(0, 0, W, H);
    ctx.restore();
  }

  const palette = sectionPalette(section, theme, bg, key);
  const R = Math.min(H, 0.75 * W);
  setSectionState({
    R,
    portrait: H > 1.05 * W,
    textShadow: section.textShadow ? 0.55 : 0,
    titleStyle: {
      style: section.titleStyle,
      from: palette.accent,
      to: isHexColor(section.accent2) ? section.accent2 : palette.text,
    },
    behind: null,
    env,
  });

  if (section.motion && !picture && bg !== "video") drawAmbientLight(ctx, W, H, palette.accent, time);

  ctx.save();
  mulAlpha(ctx, v);
  drawDecoration(ctx, W, H, section.deco, section.decoAmount, palette, R, time);
  drawPattern(ctx, W, H, section.overlay, section.overlayAmount, palette, time, env);
  ctx.restore();

  ctx.save();
  const blurIn = applyTransition(ctx, section.transIn, pin, true, W, H, R);
  const blurOut = applyTransition(ctx, section.transOut, pout, false, W, H, R);
  const blurPx = blurOut > 0 ? blurOut : blurIn;
  const c = sectionContentTime(section, local);
  const content = (g: Ctx2D) => drawContent(g, W, H, section, palette, c, env, local, time);
  if (blurPx > 0) {
    drawBlurred(ctx, env, {
      radiusPx: blurPx,
      bounds: { x: 0, y: 0, w: W, h: H },
      shadowPx: 0,
      // The whole card: a blur at half size costs a quarter and looks the same, except a blur of a
      // pixel or two, whose softness the smaller layer would double.
      maxScale: blurPx >= 2 ? 0.5 : 1,
      draw: (g) => {
        // A card in the layer frosts what is on the canvas under the layer.
        const saved = sectionState.behind;
        const outer = saved ?? { ctx, dx: 0, dy: 0, scale: 1 };
        const place = layerPlace(ctx, g);
        sectionState.behind = {
          ctx: outer.ctx,
          dx: place.dx * outer.scale + outer.dx,
          dy: place.dy * outer.scale + outer.dy,
          scale: place.scale * outer.scale,
        };
        content(g);
        sectionState.behind = saved;
      },
    });
  } else content(ctx);
  ctx.restore();
  setTracking(ctx, 0);

  const f = Math.min(easeOutCubic(pin), pout < 1 ? easeOutCubic(pout) : 1);
  drawSectionFrame(ctx, W, H, section.frame, f, palette);
  if (section.progress) drawProgressBar(ctx, W, H, R, local, duration, f, palette);
  drawLogo(ctx, W, H, section, local, d, pout, R, env);
  ctx.restore();
  // The frame's work canvases are not kept past the draw they belong to.
  sectionState.env = null;
}

/** Steps 10 to 15: full-bleed picture, content transform, card, the kind's content. */
function drawContent(
  ctx: Ctx2D,
  W: number,
  H: number,
  section: Section,
  palette: SectionPalette,
  c: number,
  env: RenderEnv,
  local: number,
  time: number,
) {
  const box: Rect = { x: 0.1 * W, y: 0.1 * H, w: 0.8 * W, h: 0.8 * H };
  const shown = section.uppercase
    ? { ...section, title: section.title.toUpperCase(), subtitle: section.subtitle.toUpperCase() }
    : section;
  const fullBleed = fullBleedDrawers[section.kind];
  if (fullBleed) {
    ctx.save();
    fullBleed(ctx, W, H, shown, palette, c, box, env, local, time);
    ctx.restore();
  }
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  setTracking(ctx, section.tracking);
  const k = Math.min(1.6, Math.max(0.5, section.textScale || 1));
  const o = section.vPos === "top" ? -0.2 * H : section.vPos === "bottom" ? 0.2 * H : 0;
  ctx.translate(W / 2, H / 2 + o);
  ctx.scale(k, k);
  ctx.translate(-W / 2, -H / 2);
  if (section.card) {
    const u = easeOutCubic(clamp01(c / 0.5));
    const m = 0.04 * Math.min(W, H);
    ctx.save();
    mulAlpha(ctx, u);
    const fill = rgba(isHexColor(section.cardColor) ? section.cardColor : "#1c1c1e", clamp01(section.cardOpacity));
    drawCardPlate(
      ctx,
      box.x - m,
      box.y - m * (0.5 + 0.5 * u),
      box.w + 2 * m,
      box.h + 2 * m,
      Math.min(W, H) * Math.max(0, section.cardRadius),
      section.cardStyle,
      fill,
      palette,
      0.6,
    );
    ctx.restore();
  }
  const drawer = kindDrawers[section.kind];
  if (drawer) {
    ctx.save();
    drawer(ctx, W, H, shown, palette, c, box, env, local, time);
    ctx.restore();
  }
}

function drawAmbientLight(ctx: Ctx2D, W: number, H: number, accent: string, time: number): void {
  const [x, y] = [W * (0.5 + 0.35 * Math.sin(0.23 * time)), H * (0.5 + 0.3 * Math.cos(0.19 * time))];
  const g = ctx.createRadialGradient(x, y, 0, x, y, 0.55 * Math.max(W, H));
  g.addColorStop(0, rgba(accent, 0.5));
  g.addColorStop(1, rgba(accent, 0));
  ctx.save();
  ctx.globalCompositeOperation = "soft-light";
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, W, H);
  ctx.restore();
}

function drawPictureBackground(ctx: Ctx2D, W: number, H: number, picture: SizedSource, blur: number, dim: number): void {
  ctx.save();
  ctx.fillStyle = EMPTY_BG;
  ctx.fillRect(0, 0, W, H);
  const s = Math.max(W / picture.width, H / picture.height);
  const [dw, dh] = [picture.width * s, picture.height * s];
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "high";
  if (blur > 0.01) {
    const r = blur * 0.06 * Math.min(W, H);
    const grow = 2.5 * r;
    ctx.filter = `blur(${r.toFixed(1)}px)`;
    ctx.drawImage(picture.source, (W - dw) / 2 - grow, (H - dh) / 2 - grow, dw + 2 * grow, dh + 2 * grow);
    ctx.filter = "none";
  } else ctx.drawImage(picture.source, (W - dw) / 2, (H - dh) / 2, dw, dh);
  if (dim > 0.001) {
    ctx.fillStyle = `rgba(0,0,0,${Math.min(0.85, dim).toFixed(3)})`;
    ctx.fillRect(0, 0, W, H);
  }
  ctx.restore();
}

/**
 * Frosts the recording already on the canvas: a blurred copy over it, edges kept opaque by
 * enlarging the copy, then darkening. Any blur but the faintest runs on a smaller copy, which is
 * far cheaper (a filter's cost follows its pixels) and looks the same once blurred: down to a
 * radius of 1.8 px there, the copy averaged from mipmaps rather than sampled, so its colours hold.
 */
function frostRecording(ctx: Ctx2D, W: number, H: number, blur: number, dim: number, env: RenderEnv): void {
  const cw = ctx.canvas.width;
  const ch = ctx.canvas.height;
  if (blur > 0.01 && cw >= 1 && ch >= 1) {
    const r = blur * 0.04 * Math.min(W, H) * (cw / W);
    const down = r < 0.5 ? 1 : Math.max(2, Math.min(8, Math.floor(r / 1.8)));
    const [sw, sh] = [Math.max(1, Math.ceil(cw / down)), Math.max(1, Math.ceil(ch / down))];
    const copy = env.scratch("section-video", sw, sh);
    const blurred = down > 1 ? env.scratch("section-video-blur", sw, sh) : copy;
    if (copy && blurred) {
      const rs = r / down;
      const g = copy.ctx;
      g.save();
      g.setTransform(1, 0, 0, 1, 0, 0);
      g.globalCompositeOperation = "copy";
      g.imageSmoothingEnabled = true;
      g.imageSmoothingQuality = "medium";
      g.drawImage(ctx.canvas, 0, 0, cw, ch, 0, 0, sw, sh);
      g.restore();
      if (down > 1) {
        const b = blurred.ctx;
        b.save();
        b.setTransform(1, 0, 0, 1, 0, 0);
        b.globalCompositeOperation = "copy";
        b.filter = `blur(${rs.toFixed(1)}px)`;
        b.drawImage(copy.canvas, 0, 0, sw, sh, -2 * rs, -2 * rs, sw + 4 * rs, sh + 4 * rs);
        b.restore();
      }
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = "medium";
      if (down > 1) ctx.drawImage(blurred.canvas, 0, 0, sw, sh, 0, 0, cw, ch);
      else {
        ctx.filter = `blur(${r.toFixed(1)}px)`;
        ctx.drawImage(copy.canvas, 0, 0, sw, sh, -2 * r, -2 * r, cw + 4 * r, ch + 4 * r);
      }
      ctx.restore();
    }
  }
  if (dim > 0.005) {
    ctx.save();
    ctx.fillStyle = `rgba(0,0,0,${Math.min(0.9, 0.9 * dim).toFixed(3)})`;
    ctx.fillRect(0, 0, W, H);
    ctx.restore();
  }
}

function drawLogo(
  ctx: Ctx2D,
  W: number,
  H: number,
  section: Section,
  local: number,
  d: number,
  pout: number,
  R: number,
  env: RenderEnv,
): void {
  if (!section.logo || section.kind === "endcard") return;
  const logo = sectionPicture(env, section.logo);
  if (!logo) return;
  const g = easeOutCubic(clamp01((local - 0.2 * d) / 0.6)) * (pout < 1 ? easeOutCubic(pout) : 1);
  if (!(g > 0)) return;
  const h = H * Math.max(0.03, Number.isFinite(section.logoSize) ? section.logoSize : 0.12) * g;
  const w = (h * logo.width) / Math.max(1, logo.height);
  const margin = 0.05 * R;
  const pos = section.logoPos;
  const x = pos === "tl" || pos === "bl" ? margin : pos === "center" ? (W - w) / 2 : W - margin - w;
  const y = pos === "tl" || pos === "tr" ? margin : pos === "center" ? (H - h) / 2 : H - margin - h;
  ctx.save();
  mulAlpha(ctx, g);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "high";
  ctx.drawImage(logo.source, x, y, w, h);
  ctx.restore();
}

export interface ActiveSection {
  section: Section;
  /** Seconds since the section's start. */
  local: number;
}

/** The overlay sections running at recording time t, in list order. */
export function overlaySectionsAt(sections: readonly Section[], t: number): ActiveSection[] {
  return sections
    .filter((s) => s.mode === "overlay" && s.at <= t && t <= s.at + s.duration)
    .map((section) => ({ section, local: t - section.at }));
}

/** Every overlay section running at t, the later in the list on top. */
export function drawOverlaySections(
  ctx: Ctx2D,
  W: number,
  H: number,
  sections: readonly Section[],
  t: number,
  project: ProjectBackground,
  env: RenderEnv,
): void {
  for (const { section, local } of overlaySectionsAt(sections, t)) {
    ctx.save();
    drawSection(ctx, W, H, section, local, project, env, t);
    ctx.restore();
  }
}

/** Where a video of the section should be at the section's local time. */
export function sectionMediaTime(
  section: Pick<Section, "mediaLayout" | "media" | "duration" | "transDur">,
  index: number,
  local: number,
): number {
  if (section.mediaLayout === "sequence" || section.mediaLayout === "carousel") {
    const slice = section.duration / Math.max(1, section.media.length);
    return Math.max(0, local - index * slice);
  }
  return Math.max(0, local - 0.4 * transitionSeconds(section.transDur));
}
