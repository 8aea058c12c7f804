// Window and device frames round the card: what they take from the card's box, the one-click
// looks, and the two drawers (behind the card, then over the picture).
import { clamp01 } from "../../base/math";
import { hexToRgb, isHexColor } from "../../base/color";
import { withAlpha } from "../../base/alpha";
import { defaultSiteAddress } from "../../model/site";
import { frameKeys, type FrameKey, type FrameTone, type ProjectStyle } from "../../model/style";
import { fontSpec } from "../text/font";
import { roundRectPath } from "../text/path";
import type { Ctx2D, Rect } from "../types";
import { backgroundKind, gradientRow } from "./background";

const FRAME_LABELS: Record<FrameKey, string> = {
  none: "None",
  mac: "Mac window",
  browser: "Browser",
  tabs: "Browser tabs",
  windows: "Windows",
  terminal: "Terminal",
  laptop: "MacBook",
  tablet: "Tablet",
  monitor: "Display",
  strip: "Caption strip",
  mat: "Mat",
  deck: "Stack",
  hairline: "Hairline",
  outline: "Outline",
  gradient: "Gradient",
  glow: "Glow",
  glass: "Glass",
  ring: "Ring",
  offset: "Offset",
};

export const frameCatalogue: readonly { key: FrameKey; label: string }[] = frameKeys.map((key) => ({
  key,
  label: FRAME_LABELS[key],
}));

export type FrameStyle = Pick<
  ProjectStyle,
  | "background"
  | "frame"
  | "frameTone"
  | "frameTitle"
  | "frameColor"
  | "frameColor2"
  | "frameWidth"
  | "padding"
  | "radius"
  | "shadow"
>;

export interface FrameLookPatch {
  frame: FrameKey;
  frameTone?: FrameTone;
  frameWidth?: number;
  frameColor?: string;
  frameColor2?: string;
  radius: number;
  shadow: number;
  padding?: number;
}

export interface FrameLook {
  key: string;
  label: string;
  hint: string;
  patch: FrameLookPatch;
}

export const frameLooks: readonly FrameLook[] = [
  { key: "plain", label: "Plain", hint: "Rounded card, soft shadow.", patch: { frame: "none", radius: 16, shadow: 0.6 } },
  {
    key: "mac",
    label: "Mac",
    hint: "Light macOS window chrome.",
    patch: { frame: "mac", frameTone: "light", radius: 14, shadow: 0.7 },
  },
  {
    key: "macdark",
    label: "Mac dark",
    hint: "Dark macOS window chrome.",
    patch: { frame: "mac", frameTone: "dark", radius: 14, shadow: 0.7 },
  },
  {
    key: "browser",
    label: "Browser",
    hint: "Browser toolbar with an address bar.",
    patch: { frame: "browser", frameTone: "auto", radius: 14, shadow: 0.7 },
  },
  {
    key: "windows",
    label: "Windows",
    hint: "Windows 11 title bar.",
    patch: { frame: "windows", frameTone: "auto", radius: 10, shadow: 0.6 },
  },
  {
    key: "minimal",
    label: "Minimal",
    hint: "Hairline edge, small corners, faint shadow.",
    patch: { frame: "hairline", radius: 10, shadow: 0.25 },
  },
  {
    key: "floating",
    label: "Floating",
    hint: "Big corners, deep shadow, more room round the card.",
    patch: { frame: "none", radius: 24, shadow: 1, padding: 0.1 },
  },
  {
    key: "laptop",
    label: "MacBook",
    hint: "The recording on a laptop screen.",
    patch: { frame: "laptop", radius: 6, shadow: 0.7, padding: 0.09 },
  },
  {
    key: "deck",
    label: "Stack",
    hint: "Two cards fanned out behind the recording.",
    patch: { frame: "deck", frameWidth: 0.5, radius: 18, shadow: 0.6, padding: 0.1 },
  },
  {
    key: "outline",
    label: "Outline",
    hint: "A white border on a soft shadow.",
    patch: { frame: "outline", frameColor: "#ffffff", frameWidth: 0.3, radius: 16, shadow: 0.5 },
  },
  {
    key: "gradient",
    label: "Gradient",
    hint: "Blue-to-purple border.",
    patch: { frame: "gradient", frameColor: "#0a84ff", frameColor2: "#bf5af2", frameWidth: 0.4, radius: 18, shadow: 0.5 },
  },
  {
    key: "glass",
    label: "Glass",
    hint: "A frosted rim round the card.",
    patch: { frame: "glass", frameWidth: 0.5, radius: 20, shadow: 0.6 },
  },
  {
    key: "tabs",
    label: "Tabs",
    hint: "Browser with a tab strip and address bar.",
    patch: { frame: "tabs", frameTone: "auto", radius: 14, shadow: 0.7 },
  },
  {
    key: "terminal",
    label: "Terminal",
    hint: "Dark terminal window.",
    patch: { frame: "terminal", frameTone: "dark", radius: 12, shadow: 0.7 },
  },
  {
    key: "tablet",
    label: "Tablet",
    hint: "The recording on a tablet.",
    patch: { frame: "tablet", radius: 8, shadow: 0.7, padding: 0.09 },
  },
  {
    key: "monitor",
    label: "Display",
    hint: "The recording on a desktop display.",
    patch: { frame: "monitor", radius: 6, shadow: 0.6, padding: 0.1 },
  },
  {
    key: "strip",
    label: "Caption",
    hint: "A caption strip under the recording. Set the text in Title.",
    patch: { frame: "strip", frameTone: "auto", radius: 14, shadow: 0.6 },
  },
  {
    key: "mat",
    label: "Mat",
    hint: "A paper mat round the recording.",
    patch: { frame: "mat", frameTone: "auto", frameWidth: 0.4, radius: 6, shadow: 0.6, padding: 0.09 },
  },
  {
    key: "ring",
    label: "Ring",
    hint: "A thin line a little way out from the card.",
    patch: { frame: "ring", frameColor: "#ffffff", frameWidth: 0.4, radius: 16, shadow: 0.4 },
  },
  {
    key: "offset",
    label: "Offset",
    hint: "A flat block behind the card, shifted down and right.",
    patch: { frame: "offset", frameColor: "#1d1d1f", frameWidth: 0.4, radius: 12, shadow: 0 },
  },
];

/** Whether a look's tile shows as active for the style; "none" looks are told apart by padding. */
export function isLookActive(look: FrameLook, style: Pick<ProjectStyle, "frame" | "frameTone" | "padding">): boolean {
  const p = look.patch;
  if (p.frame !== style.frame) return false;
  if ((p.frameTone ?? style.frameTone) !== style.frameTone) return false;
  return p.frame !== "none" || (p.padding ?? style.padding) === style.padding;
}

export interface Insets {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

const widthOf = (style: Pick<ProjectStyle, "frameWidth">): number => clamp01(style.frameWidth) || 0;

export function frameInsets(
  style: Pick<ProjectStyle, "frame" | "frameWidth" | "frameTitle">,
  canvasWidth: number,
  canvasHeight: number,
): Insets {
  const s = Math.min(canvasWidth, canvasHeight) / 1080;
  const box = (top: number, bottom: number, side: number): Insets => ({
    top: top * s,
    bottom: bottom * s,
    left: side * s,
    right: side * s,
  });
  switch (style.frame) {
    case "mac":
    case "windows":
    case "terminal":
      return box(34, 0, 0);
    case "browser":
      return box(46, 0, 0);
    case "tabs":
      return box(74, 0, 0);
    case "strip":
      return box(0, 42, 0);
    case "laptop":
      return box(16, 46, 16);
    case "tablet":
      return box(24, 24, 24);
    case "monitor":
      return box(10, 36, 10);
    case "mat": {
      const m = 14 + 44 * widthOf(style);
      return box(m, m + (style.frameTitle ? 30 : 0), m);
    }
    default:
      return box(0, 0, 0);
  }
}

const TITLE_BARS: readonly FrameKey[] = ["mac", "windows", "browser", "tabs", "terminal"];
export const frameHasTitleBar = (style: Pick<ProjectStyle, "frame">): boolean => TITLE_BARS.includes(style.frame);
export const frameIsStrip = (style: Pick<ProjectStyle, "frame">): boolean => style.frame === "strip";

export function frameOuterRadius(style: Pick<ProjectStyle, "frame">, radius: number, insets: Insets): number {
  if (style.frame === "laptop" || style.frame === "tablet" || style.frame === "mat") return radius + insets.left;
  if (style.frame === "monitor") return radius + 0.6 * insets.left;
  return radius;
}

export const monitorStandHeight = (style: Pick<ProjectStyle, "frame">, minSide: number): number =>
  style.frame === "monitor" ? (64 * minSide) / 1080 : 0;

/** Relative luminance on 0–255 channels; anything but "#rrggbb" counts as 0. */
export function luma(colour: string): number {
  const rgb = isHexColor(colour) ? hexToRgb(colour) : null;
  return rgb ? 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2] : 0;
}

export function isLightFrame(style: Pick<ProjectStyle, "frameTone" | "background">): boolean {
  if (style.frameTone === "light") return true;
  if (style.frameTone === "dark") return false;
  const bg = style.background;
  switch (backgroundKind(bg)) {
    case "solid":
      return luma(bg) > 150;
    case "gradient": {
      const stops = gradientRow(bg).stops;
      return stops.reduce((sum, c) => sum + luma(c), 0) / stops.length > 150;
    }
    default:
      return false;
  }
}

/** The tab's label: the address without its scheme, cut at the first "/"; the whole text when that leaves nothing. */
export function tabLabel(title: string): string {
  const host = title.replace(/^https?:\/\//, "").split("/")[0];
  return host || title;
}

const rrect = (ctx: Ctx2D, r: Rect, radius: number): void => roundRectPath(ctx, r.x, r.y, r.w, r.h, radius);
const grow = (r: Rect, by: number): Rect => ({ x: r.x - by, y: r.y - by, w: r.w + 2 * by, h: r.h + 2 * by });
const black = (a: number): string => `rgba(0,0,0,${a})`;
const white = (a: number): string => `rgba(255,255,255,${a})`;

function vertical(ctx: Ctx2D, y0: number, y1: number, stops: readonly (readonly [number, string])[]): CanvasGradient {
  const g = ctx.createLinearGradient(0, y0, 0, y1);
  for (const [at, c] of stops) g.addColorStop(at, c);
  return g;
}

function shadow(ctx: Ctx2D, colour: string, blur: number, offsetY: number): void {
  ctx.shadowColor = colour;
  ctx.shadowBlur = blur;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = offsetY;
}

function noShadow(ctx: Ctx2D): void {
  ctx.shadowColor = "rgba(0,0,0,0)";
  ctx.shadowBlur = 0;
  ctx.shadowOffsetY = 0;
}

/** Outer and inner 1-pixel strokes round the frame rect. */
function edgePair(ctx: Ctx2D, F: Rect, R: number, outer: string, inner: string): void {
  ctx.lineWidth = 1;
  ctx.strokeStyle = outer;
  rrect(ctx, grow(F, 0.5), R + 0.5);
  ctx.stroke();
  ctx.strokeStyle = inner;
  rrect(ctx, grow(F, -0.5), Math.max(0, R - 0.5));
  ctx.stroke();
}

function strokeRect(ctx: Ctx2D, S: Rect, out: number, colour: string): void {
  ctx.lineWidth = 1;
  ctx.strokeStyle = colour;
  ctx.strokeRect(S.x - out, S.y - out, S.w + 2 * out, S.h + 2 * out);
}

/** The frame's rounded shape less the screen (even-odd), filled. */
function fillBezel(ctx: Ctx2D, F: Rect, R: number, S: Rect, fill: string | CanvasGradient): void {
  rrect(ctx, F, R);
  ctx.rect(S.x, S.y, S.w, S.h);
  ctx.fillStyle = fill;
  ctx.fill("evenodd");
}

function disc(ctx: Ctx2D, x: number, y: number, r: number, fill: string): void {
  ctx.beginPath();
  ctx.arc(x, y, r, 0, Math.PI * 2);
  ctx.fillStyle = fill;
  ctx.fill();
}

const LIGHTS: readonly [fill: string, stroke: string][] = [
  ["#ff5f57", "#e0443e"],
  ["#febc2e", "#dea123"],
  ["#28c840", "#1aab29"],
];

export function drawTrafficLights(ctx: Ctx2D, x: number, y: number, s: number): void {
  ctx.save();
  const r = 6 * s;
  LIGHTS.forEach(([fill, stroke], i) => {
    const cx = x + 20 * s * i;
    disc(ctx, cx, y, r, fill);
    ctx.lineWidth = Math.max(0.5, 0.7 * s);
    ctx.strokeStyle = stroke;
    ctx.stroke();
    const gloss = ctx.createRadialGradient(cx - 0.3 * r, y - 0.45 * r, 0, cx, y, r);
    gloss.addColorStop(0, white(0.45));
    gloss.addColorStop(0.6, white(0.05));
    gloss.addColorStop(1, black(0.08));
    ctx.fillStyle = gloss;
    ctx.fill();
  });
  ctx.restore();
}

const labelFont = (size: number, weight = 600): string => fontSpec(weight, size, "manrope");

export function drawChromeLabel(
  ctx: Ctx2D,
  text: string,
  x: number,
  y: number,
  size: number,
  colour: string,
  align: "left" | "center",
): void {
  ctx.save();
  ctx.font = labelFont(size);
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.fillStyle = colour;
  ctx.fillText(text, align === "center" ? x - ctx.measureText(text).width / 2 : x, y);
  ctx.restore();
}

function measure(ctx: Ctx2D, text: string, size: number, weight: number): number {
  ctx.save();
  ctx.font = labelFont(size, weight);
  const width = ctx.measureText(text).width;
  ctx.restore();
  return width;
}

export function drawFrameBacking(ctx: Ctx2D, F: Rect, R: number, style: FrameStyle, light: boolean, minSide: number): void {
  const k = minSide / 1080;
  const w = widthOf(style);
  ctx.save();
  switch (style.frame) {
    case "deck": {
      const step = (10 + 18 * w) * k;
      for (const p of [2, 1]) {
        const b = 1 - p * (0.035 + 0.02 * w);
        const card = { x: F.x + (F.w - F.w * b) / 2, y: F.y + F.h + step * p - F.h * b, w: F.w * b, h: F.h * b };
        shadow(ctx, black(0.3), 24 * k, 8 * k);
        rrect(ctx, card, R * b);
        ctx.fillStyle = light ? white(0.9 - 0.2 * p) : white(0.22 - 0.06 * p);
        ctx.fill();
        noShadow(ctx);
        ctx.lineWidth = 1;
        ctx.strokeStyle = light ? black(0.1) : white(0.18);
        rrect(ctx, grow(card, -0.5), Math.max(0, R * b - 0.5));
        ctx.stroke();
      }
      break;
    }
    case "offset": {
      const shift = (8 + 30 * w) * k;
      rrect(ctx, { ...F, x: F.x + shift, y: F.y + shift }, R);
      ctx.fillStyle = style.frameColor;
      ctx.fill();
      break;
    }
    case "monitor": {
      const H = monitorStandHeight(style, minSide);
      const neckW = 0.11 * F.w;
      const foot = { w: 0.34 * F.w, h: 0.2 * H, x: 0, y: 0 };
      const neckTop = F.y + F.h - 1;
      foot.x = F.x + (F.w - foot.w) / 2;
      foot.y = neckTop + H - foot.h;
      shadow(ctx, black(0.4), 24 * k, 8 * k);
      rrect(ctx, foot, foot.h / 2);
      ctx.fillStyle = vertical(ctx, foot.y, foot.y + foot.h, [
        [0, "#5a5b63"],
        [1, "#2b2c32"],
      ]);
      ctx.fill();
      noShadow(ctx);
      const neckX = F.x + (F.w - neckW) / 2;
      const neck = ctx.createLinearGradient(neckX, 0, neckX + neckW, 0);
      neck.addColorStop(0, "#2a2b30");
      neck.addColorStop(0.5, "#4b4c54");
      neck.addColorStop(1, "#26272c");
      ctx.fillStyle = neck;
      ctx.fillRect(neckX, neckTop, neckW, foot.y + 1 - neckTop);
      ctx.fillStyle = white(0.16);
      ctx.fillRect(foot.x + foot.h / 2, foot.y, Math.max(0, foot.w - foot.h), 1);
      break;
    }
    case "glow": {
      // Everything outside the frame's shape, so only the halo shows.
      rrect(ctx, F, R);
      ctx.rect(F.x - 1e5, F.y - 1e5, F.w + 2e5, F.h + 2e5);
      ctx.clip("evenodd");
      const halo = withAlpha(style.frameColor, 0.95);
      for (const blur of [(18 + 70 * w) * k, (6 + 14 * w) * k]) {
        shadow(ctx, halo, blur, 0);
        rrect(ctx, F, R);
        ctx.fillStyle = style.frameColor;
        ctx.fill();
      }
      break;
    }
    case "glass": {
      const h = (8 + 22 * w) * k;
      const rim = grow(F, h);
      shadow(ctx, black(0.25), 24 * k, 6 * k);
      rrect(ctx, rim, R + h);
      ctx.fillStyle = light ? white(0.42) : white(0.13);
      ctx.fill();
      noShadow(ctx);
      ctx.save();
      ctx.clip();
      ctx.fillStyle = vertical(ctx, rim.y, F.y + F.h / 2, [
        [0, light ? white(0.35) : white(0.12)],
        [1, white(0)],
      ]);
      ctx.fillRect(rim.x, rim.y, rim.w, rim.h);
      ctx.restore();
      ctx.lineWidth = 1;
      ctx.strokeStyle = light ? white(0.8) : white(0.28);
      rrect(ctx, grow(rim, -0.5), Math.max(0, R + h - 0.5));
      ctx.stroke();
      break;
    }
    default:
      break;
  }
  ctx.restore();
}

function chevron(ctx: Ctx2D, x: number, y: number, d: number, pointsLeft: boolean, colour: string): void {
  const dx = (pointsLeft ? 3 : -3) * d;
  ctx.beginPath();
  ctx.moveTo(x + dx, y - 5 * d);
  ctx.lineTo(x - dx, y);
  ctx.lineTo(x + dx, y + 5 * d);
  ctx.strokeStyle = colour;
  ctx.lineWidth = 1.6 * d;
  ctx.stroke();
}

function dots(ctx: Ctx2D, x: number, y: number, d: number, colour: string): void {
  for (let i = 0; i < 3; i++) disc(ctx, x + 7 * d * i, y, 1.6 * d, colour);
}

/** The address field with its padlock and text, centred on the field. */
function addressField(
  ctx: Ctx2D,
  x: number,
  y: number,
  w: number,
  d: number,
  radius: number,
  light: boolean,
  title: string,
  m: string,
  xm: string,
): void {
  const h = 28 * d;
  roundRectPath(ctx, x, y - h / 2, Math.max(0, w), h, radius);
  ctx.fillStyle = light ? black(0.07) : white(0.09);
  ctx.fill();
  const text = title || defaultSiteAddress;
  const cx = x + w / 2;
  drawChromeLabel(ctx, text, cx + 6 * d, y, 13 * d, m, "center");
  const lx = cx - measure(ctx, text, 13 * d, 500) / 2 - 12 * d;
  const bodyTop = y - 2 * d;
  ctx.beginPath();
  ctx.arc(lx, bodyTop, 3 * d, Math.PI, 0);
  ctx.strokeStyle = xm;
  ctx.lineWidth = 1.4 * d;
  ctx.stroke();
  roundRectPath(ctx, lx - 4.5 * d, bodyTop, 9 * d, 7 * d, 1.5 * d);
  ctx.fillStyle = xm;
  ctx.fill();
}

function drawTitleBar(ctx: Ctx2D, F: Rect, R: number, b: number, style: FrameStyle, light: boolean, d: number): void {
  const m = light ? "#3c3c43" : "#d0d0d5";
  const xm = light ? "rgba(60,60,67,0.55)" : "rgba(208,208,213,0.55)";
  ctx.save();
  rrect(ctx, F, R);
  ctx.clip();
  const [top, bottom] = light
    ? ["#efefef", "#dcdcdc"]
    : style.frame === "terminal"
      ? ["#26262a", "#1c1c1f"]
      : ["#333338", "#28282c"];
  ctx.fillStyle = vertical(ctx, F.y, F.y + b, [
    [0, top],
    [1, bottom],
  ]);
  ctx.fillRect(F.x, F.y, F.w, b);
  ctx.fillStyle = black(light ? 0.14 : 0.55);
  ctx.fillRect(F.x, F.y + b - 1, F.w, 1);
  ctx.fillStyle = white(light ? 0.7 : 0.07);
  ctx.fillRect(F.x, F.y, F.w, 1);
  ctx.fillStyle = vertical(ctx, F.y + b, F.y + b + 7 * d, [
    [0, black(light ? 0.1 : 0.28)],
    [1, black(0)],
  ]);
  ctx.fillRect(F.x, F.y + b, F.w, 7 * d);
  const y = F.y + b / 2;
  const cx = F.x + F.w / 2;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  switch (style.frame) {
    case "mac":
      drawTrafficLights(ctx, F.x + 16 * d, y, d);
      if (style.frameTitle) drawChromeLabel(ctx, style.frameTitle, cx, y, 13 * d, xm, "center");
      break;
    case "terminal": {
      drawTrafficLights(ctx, F.x + 16 * d, y, d);
      const title = style.frameTitle || "Terminal";
      const p = cx - measure(ctx, title, 13 * d, 600) / 2 - 14 * d;
      ctx.beginPath();
      ctx.moveTo(p - 4 * d, y - 4 * d);
      ctx.lineTo(p, y);
      ctx.lineTo(p - 4 * d, y + 4 * d);
      ctx.moveTo(p + 3 * d, y + 4.5 * d);
      ctx.lineTo(p + 8 * d, y + 4.5 * d);
      ctx.strokeStyle = xm;
      ctx.lineWidth = 1.6 * d;
      ctx.stroke();
      drawChromeLabel(ctx, title, cx + 6 * d, y, 13 * d, xm, "center");
      break;
    }
    case "browser":
      drawTrafficLights(ctx, F.x + 16 * d, y, d);
      chevron(ctx, F.x + 88 * d, y, d, true, xm);
      chevron(ctx, F.x + 112 * d, y, d, false, xm);
      addressField(ctx, F.x + 136 * d, y, F.w - 200 * d, d, 8 * d, light, style.frameTitle, m, xm);
      dots(ctx, F.x + F.w - 40 * d, y, d, xm);
      break;
    case "tabs": {
      const strip = 34 * d;
      ctx.fillStyle = black(light ? 0.075 : 0.28);
      ctx.fillRect(F.x, F.y, F.w, strip);
      const label = tabLabel(style.frameTitle || defaultSiteAddress);
      const T = Math.min(0.4 * F.w, Math.max(120 * d, measure(ctx, label, 12.5 * d, 600) + 52 * d));
      const P = F.x + 84 * d;
      const [tt, tb, r] = [F.y + 6 * d, F.y + strip, 8 * d];
      ctx.beginPath();
      ctx.moveTo(P - r, tb);
      ctx.quadraticCurveTo(P, tb, P, tb - r);
      ctx.lineTo(P, tt + r);
      ctx.quadraticCurveTo(P, tt, P + r, tt);
      ctx.lineTo(P + T - r, tt);
      ctx.quadraticCurveTo(P + T, tt, P + T, tt + r);
      ctx.lineTo(P + T, tb - r);
      ctx.quadraticCurveTo(P + T, tb, P + T + r, tb);
      ctx.closePath();
      ctx.fillStyle = light ? "#ececec" : "#333338";
      ctx.fill();
      const sy = F.y + strip / 2;
      drawTrafficLights(ctx, F.x + 16 * d, sy, d);
      disc(ctx, P + 16 * d, sy + 3 * d, 4.5 * d, style.frameColor);
      drawChromeLabel(ctx, label, P + 28 * d, sy + 3 * d, 12.5 * d, m, "left");
      const px = P + T + 22 * d;
      ctx.beginPath();
      ctx.moveTo(px - 5 * d, sy);
      ctx.lineTo(px + 5 * d, sy);
      ctx.moveTo(px, sy - 5 * d);
      ctx.lineTo(px, sy + 5 * d);
      ctx.strokeStyle = xm;
      ctx.lineWidth = 1.6 * d;
      ctx.stroke();
      const ty = F.y + strip + (b - strip) / 2;
      chevron(ctx, F.x + 24 * d, ty, d, true, xm);
      chevron(ctx, F.x + 48 * d, ty, d, false, xm);
      addressField(ctx, F.x + 72 * d, ty, F.w - 128 * d, d, 14 * d, light, style.frameTitle, m, xm);
      dots(ctx, F.x + F.w - 32 * d, ty, d, xm);
      break;
    }
    case "windows": {
      roundRectPath(ctx, F.x + 14 * d, y - 7 * d, 14 * d, 14 * d, 3 * d);
      ctx.fillStyle = style.frameColor;
      ctx.fill();
      drawChromeLabel(ctx, style.frameTitle || "Pelko", F.x + 36 * d, y, 12.5 * d, m, "left");
      const X = F.x + F.w - 26 * d;
      const h = 5 * d;
      ctx.strokeStyle = m;
      ctx.lineWidth = 1.2 * d;
      ctx.beginPath();
      ctx.moveTo(X - h, y - h);
      ctx.lineTo(X + h, y + h);
      ctx.moveTo(X + h, y - h);
      ctx.lineTo(X - h, y + h);
      ctx.rect(X - 46 * d - h, y - h, 2 * h, 2 * h);
      ctx.moveTo(X - 92 * d - h, y);
      ctx.lineTo(X - 92 * d + h, y);
      ctx.stroke();
      break;
    }
    default:
      break;
  }
  ctx.restore();
  edgePair(ctx, F, R, black(light ? 0.22 : 0.6), white(light ? 0.55 : 0.12));
}

export function drawWindowFrame(
  ctx: Ctx2D,
  F: Rect,
  R: number,
  I: Insets,
  style: FrameStyle,
  light: boolean,
  minSide: number,
): void {
  const d = minSide / 1080;
  const w = widthOf(style);
  const S: Rect = { x: F.x + I.left, y: F.y + I.top, w: F.w - I.left - I.right, h: F.h - I.top - I.bottom };
  const cx = F.x + F.w / 2;
  ctx.save();
  switch (style.frame) {
    case "tablet": {
      const bezel = ctx.createLinearGradient(F.x, F.y, F.x + F.w, F.y + F.h);
      bezel.addColorStop(0, "#15161a");
      bezel.addColorStop(1, "#0b0c0f");
      fillBezel(ctx, F, R, S, bezel);
      const edge = ctx.createLinearGradient(F.x, F.y, F.x + F.w, F.y + F.h);
      edge.addColorStop(0, white(0.34));
      edge.addColorStop(0.5, white(0.1));
      edge.addColorStop(1, white(0.04));
      ctx.lineWidth = Math.max(1, 1.5 * d);
      ctx.strokeStyle = edge;
      rrect(ctx, grow(F, -0.75), Math.max(0, R - 0.75));
      ctx.stroke();
      strokeRect(ctx, S, 0.5, black(0.7));
      strokeRect(ctx, S, 1.5, white(0.05));
      disc(ctx, cx, F.y + I.top / 2, 4 * d, "#23252c");
      disc(ctx, cx, F.y + I.top / 2, 1.8 * d, "#3d4d68");
      break;
    }
    case "monitor": {
      fillBezel(
        ctx,
        F,
        R,
        S,
        vertical(ctx, F.y, F.y + F.h, [
          [0, "#2c2d33"],
          [1, "#1a1b1f"],
        ]),
      );
      ctx.lineWidth = 1;
      ctx.strokeStyle = vertical(ctx, F.y, F.y + F.h, [
        [0, white(0.3)],
        [1, white(0.08)],
      ]);
      rrect(ctx, grow(F, -0.5), Math.max(0, R - 0.5));
      ctx.stroke();
      strokeRect(ctx, S, 0.5, black(0.7));
      ctx.fillStyle = white(0.05);
      ctx.fillRect(S.x, S.y + S.h + 1, S.w, 1);
      disc(ctx, cx, S.y + S.h + (I.bottom - I.left) / 2 + I.left / 2, 3.2 * d, white(0.28));
      break;
    }
    case "mat": {
      fillBezel(ctx, F, R, S, light ? "#f6f4ef" : "#1c1d22");
      ctx.save();
      ctx.beginPath();
      ctx.rect(S.x, S.y, S.w, S.h);
      ctx.clip();
      shadow(ctx, black(light ? 0.35 : 0.7), 10 * d, 0);
      ctx.lineWidth = 6 * d;
      ctx.strokeStyle = "#000";
      const bevel = grow(S, 3 * d);
      ctx.strokeRect(bevel.x, bevel.y, bevel.w, bevel.h);
      ctx.restore();
      strokeRect(ctx, S, 0.5, black(light ? 0.28 : 0.8));
      strokeRect(ctx, S, 1.5, white(light ? 0.95 : 0.09));
      ctx.lineWidth = 1;
      ctx.strokeStyle = light ? black(0.18) : white(0.12);
      rrect(ctx, grow(F, -0.5), Math.max(0, R - 0.5));
      ctx.stroke();
      if (style.frameTitle) {
        const margin = F.y + F.h - (S.y + S.h);
        drawChromeLabel(
          ctx,
          style.frameTitle,
          cx,
          S.y + S.h + margin / 2,
          15 * d,
          light ? "rgba(40,38,34,0.75)" : "rgba(230,230,235,0.7)",
          "center",
        );
      }
      break;
    }
    case "strip": {
      const h = I.bottom;
      const g = F.y + F.h - h;
      ctx.save();
      rrect(ctx, F, R);
      ctx.clip();
      ctx.fillStyle = vertical(
        ctx,
        g,
        g + h,
        light
          ? [
              [0, "#f1f1f1"],
              [1, "#e4e4e4"],
            ]
          : [
              [0, "#2c2c31"],
              [1, "#232327"],
            ],
      );
      ctx.fillRect(F.x, g, F.w, h);
      ctx.fillStyle = black(light ? 0.14 : 0.55);
      ctx.fillRect(F.x, g, F.w, 1);
      ctx.fillStyle = white(light ? 0.7 : 0.06);
      ctx.fillRect(F.x, g + 1, F.w, 1);
      ctx.save();
      shadow(ctx, withAlpha(style.frameColor, 0.6), 6 * d, 0);
      disc(ctx, F.x + 20 * d, g + h / 2, 4.5 * d, style.frameColor);
      ctx.restore();
      if (style.frameTitle)
        drawChromeLabel(ctx, style.frameTitle, F.x + 35 * d, g + h / 2, 15 * d, light ? "#2c2c31" : "#e6e6ea", "left");
      ctx.restore();
      edgePair(ctx, F, R, black(light ? 0.22 : 0.6), white(light ? 0.55 : 0.12));
      break;
    }
    case "ring": {
      const u = (6 + 22 * w) * d;
      ctx.lineWidth = Math.max(1, 2 * d);
      ctx.strokeStyle = style.frameColor;
      rrect(ctx, grow(F, u), R + u);
      ctx.stroke();
      edgePair(ctx, F, R, black(0.45), white(light ? 0.75 : 0.22));
      break;
    }
    case "offset":
      ctx.lineWidth = Math.max(1, 1.5 * d);
      ctx.strokeStyle = black(0.55);
      rrect(ctx, F, R);
      ctx.stroke();
      break;
    case "laptop":
      drawLaptop(ctx, F, R, I, S, d);
      break;
    case "mac":
    case "windows":
    case "browser":
    case "tabs":
    case "terminal":
      drawTitleBar(ctx, F, R, I.top, style, light, d);
      break;
    case "hairline":
    case "glass":
      edgePair(ctx, F, R, black(0.45), white(light ? 0.75 : 0.22));
      break;
    case "outline":
    case "gradient": {
      const u = (2 + 12 * w) * d;
      ctx.lineWidth = u;
      if (style.frame === "outline") ctx.strokeStyle = style.frameColor;
      else {
        const g = ctx.createLinearGradient(F.x, F.y, F.x + F.w, F.y + F.h);
        g.addColorStop(0, style.frameColor);
        g.addColorStop(1, style.frameColor2);
        ctx.strokeStyle = g;
      }
      rrect(ctx, F, R);
      ctx.stroke();
      ctx.lineWidth = 1;
      ctx.strokeStyle = black(0.3);
      rrect(ctx, grow(F, u / 2 + 0.5), R + u / 2 + 0.5);
      ctx.stroke();
      break;
    }
    case "glow":
      ctx.lineWidth = Math.max(1, 1.5 * d);
      ctx.strokeStyle = withAlpha(style.frameColor, 0.9);
      rrect(ctx, F, R);
      ctx.stroke();
      break;
    default:
      break;
  }
  ctx.restore();
}

function drawLaptop(ctx: Ctx2D, F: Rect, R: number, I: Insets, S: Rect, d: number): void {
  const g = I.bottom - I.left;
  const lid: Rect = { ...F, h: F.h - g };
  const lidBottom = lid.y + lid.h;
  fillBezel(
    ctx,
    lid,
    R,
    S,
    vertical(ctx, lid.y, lidBottom, [
      [0, "#17181d"],
      [1, "#0e0f12"],
    ]),
  );
  ctx.lineWidth = 1;
  ctx.strokeStyle = white(0.2);
  rrect(ctx, grow(lid, -0.5), Math.max(0, R - 0.5));
  ctx.stroke();
  strokeRect(ctx, S, 0.5, black(0.6));
  const cx = F.x + F.w / 2;
  disc(ctx, cx, F.y + I.top / 2, 3.2 * d, "#2a2c33");
  disc(ctx, cx, F.y + I.top / 2, 1.4 * d, "#3f4f6b");

  const o = 0.065 * F.w;
  const [left, right, bottom] = [F.x - o, F.x + F.w + o, lidBottom + g];
  const c = Math.max(0, Math.min(0.55 * g, (0.55 * (right - left)) / 2));
  ctx.save();
  ctx.beginPath();
  ctx.moveTo(left, lidBottom);
  ctx.lineTo(right, lidBottom);
  ctx.lineTo(right, lidBottom + 0.45 * g);
  ctx.arcTo(right, bottom, right - c, bottom, c);
  ctx.lineTo(left + c, bottom);
  ctx.arcTo(left, bottom, left, lidBottom + 0.45 * g, c);
  ctx.closePath();
  shadow(ctx, black(0.45), 30 * d, 10 * d);
  ctx.fillStyle = vertical(ctx, lidBottom, bottom, [
    [0, "#44454d"],
    [0.35, "#2b2c32"],
    [1, "#1a1b1f"],
  ]);
  ctx.fill();
  ctx.restore();
  ctx.fillStyle = white(0.22);
  ctx.fillRect(left, lidBottom, right - left, 1);
  const notchW = 0.15 * F.w;
  roundRectPath(ctx, cx - notchW / 2, lidBottom, notchW, 0.32 * g, 0.16 * g);
  ctx.fillStyle = "#121317";
  ctx.fill();
}
