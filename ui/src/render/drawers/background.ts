// The backdrop behind the card: gradients, solid colours, a picture, or a video zoomed, blurred
// and dimmed. Pictures and work canvases come from the RenderEnv; nothing here loads anything.
import { withAlphaClamped } from "../../base/alpha";
import type { RenderEnv } from "../env";
import type { Ctx2D } from "../types";

export type BackgroundKey = string;

export const isRecordingBackground = (bg: BackgroundKey): boolean => bg === "video";
export const isClipBackground = (bg: BackgroundKey): boolean => bg.startsWith("vid:");
export const isImageBackground = (bg: BackgroundKey): boolean => bg.startsWith("img:");
export const clipFileOf = (bg: BackgroundKey): string => (isClipBackground(bg) ? bg.slice(4) : "");
export const backgroundPayload = (bg: BackgroundKey): string => bg.slice(4);

export type BackgroundKind = "video" | "clip" | "image" | "solid" | "gradient";

/** The form of a background value, tested in this order. */
export function backgroundKind(bg: BackgroundKey): BackgroundKind {
  if (isRecordingBackground(bg)) return "video";
  if (isClipBackground(bg)) return "clip";
  if (isImageBackground(bg)) return "image";
  if (bg.startsWith("#")) return "solid";
  return "gradient";
}

export interface GradientBlob {
  x: number;
  y: number;
  r: number;
  c: string;
  /** Peak opacity; 0.85 when absent. */
  a?: number;
}

export interface GradientRow {
  key: string;
  label: string;
  stops: readonly string[];
  /** CSS degrees (0 up, 90 right); 135 when absent. */
  angle?: number;
  blobs?: readonly GradientBlob[];
}

const blob = (x: number, y: number, r: number, c: string, a?: number): GradientBlob =>
  a === undefined ? { x, y, r, c } : { x, y, r, c, a };

export const gradientCatalogue: readonly GradientRow[] = [
  {
    key: "midnight",
    label: "Midnight",
    stops: ["#0b1120", "#132544", "#1c3766"],
    angle: 165,
    blobs: [blob(0.72, 0.18, 0.6, "#2f63b8", 0.45)],
  },
  {
    key: "dusk",
    label: "Dusk",
    stops: ["#000000", "#03121b", "#0a4d6c", "#a8b4ea", "#cfd3f2"],
    angle: 180,
    blobs: [blob(0.5, 0.6, 0.62, "#0f7fa8", 0.55)],
  },
  {
    key: "lagoon",
    label: "Lagoon",
    stops: ["#0a3b3a", "#2f5a4d", "#8b9a62", "#e6b07e", "#f4a08a"],
    angle: 180,
    blobs: [blob(0.5, 0.78, 0.55, "#ff9d72", 0.55)],
  },
  {
    key: "ember",
    label: "Ember",
    stops: ["#ff6a00", "#c0202f", "#4a0a25", "#140309"],
    angle: 180,
    blobs: [blob(0.72, 0.16, 0.5, "#ff8f1f", 0.6)],
  },
  {
    key: "citrus",
    label: "Citrus",
    stops: ["#dedede", "#dcdad6"],
    angle: 180,
    blobs: [blob(0.2, 0.62, 0.5, "#f6c47a", 0.9), blob(0.62, 0.98, 0.72, "#ef5a16", 0.95)],
  },
  { key: "moss", label: "Moss", stops: ["#1e2c27", "#0f1b17"], angle: 160, blobs: [blob(0.1, 0.42, 0.7, "#9fd46a")] },
  {
    key: "harbor",
    label: "Harbor",
    stops: ["#374867", "#4a5f82", "#d8d6ce", "#f5e7cd"],
    angle: 165,
    blobs: [blob(0.08, 0.72, 0.42, "#8d9fb6", 0.6), blob(0.82, 0.92, 0.5, "#fbe9cf", 0.8)],
  },
  {
    key: "blush",
    label: "Blush",
    stops: ["#b8899c", "#eccfd9", "#faf3ef"],
    angle: 165,
    blobs: [blob(0.74, 0.24, 0.48, "#f8e1e8", 0.9), blob(0.88, 0.86, 0.35, "#cb90a8", 0.55)],
  },
  {
    key: "ocean",
    label: "Ocean",
    stops: ["#07203a", "#0f5c8c", "#5cb8e0"],
    angle: 170,
    blobs: [blob(0.75, 0.8, 0.5, "#7fd0ee", 0.45)],
  },
  {
    key: "violet",
    label: "Violet",
    stops: ["#1f1140", "#4a2f92", "#b39cff"],
    angle: 160,
    blobs: [blob(0.7, 0.7, 0.5, "#8b6cff", 0.5)],
  },
  {
    key: "aurora",
    label: "Aurora",
    stops: ["#050b1d", "#0f2d57", "#12a6a0"],
    angle: 170,
    blobs: [blob(0.3, 0.3, 0.5, "#3ae0b2", 0.4)],
  },
  { key: "sunset", label: "Sunset", stops: ["#2b1650", "#a83a63", "#ff8f5e", "#ffd29c"], angle: 180 },
  {
    key: "peach",
    label: "Peach",
    stops: ["#ffe7d3", "#ffc19e", "#ff9d7c"],
    angle: 160,
    blobs: [blob(0.2, 0.2, 0.5, "#fff3e6", 0.7)],
  },
  { key: "candy", label: "Candy", stops: ["#8f7ae5", "#e6a4ec", "#ffd8f5"], angle: 160 },
  { key: "flame", label: "Flame", stops: ["#ff3d00", "#ff8a00", "#ffd166"], angle: 160 },
  { key: "lime", label: "Lime", stops: ["#0a5e3a", "#2fb37e", "#a8f0c6"], angle: 160 },
  {
    key: "royal",
    label: "Royal",
    stops: ["#0f172a", "#1e3a8a", "#3b82f6"],
    angle: 160,
    blobs: [blob(0.8, 0.2, 0.5, "#60a5fa", 0.4)],
  },
  { key: "cherry", label: "Cherry", stops: ["#5a0f1f", "#c8203f", "#ff6b7a"], angle: 160 },
  { key: "cloud", label: "Cloud", stops: ["#f7f9fc", "#dfe7f4", "#c7d5ea"], angle: 160 },
  { key: "forest", label: "Forest", stops: ["#0c2e2a", "#1f6f5b", "#8fd3a4"], angle: 160 },
  { key: "graphite", label: "Graphite", stops: ["#1b1b1f", "#2e2f34", "#45464c"], angle: 160 },
  { key: "slate", label: "Slate", stops: ["#2f3e46", "#52796f", "#cad2c5"], angle: 160 },
  { key: "white", label: "White", stops: ["#ffffff", "#eef0f4"], angle: 160 },
  { key: "black", label: "Black", stops: ["#050506", "#141418"], angle: 160 },
  { key: "none", label: "None", stops: ["#000000", "#000000"] },
];

export interface SolidRow {
  key: string;
  label: string;
}

export const solidCatalogue: readonly SolidRow[] = [
  ["#f2f0e9", "Cream"],
  ["#ffffff", "White"],
  ["#f5f5f7", "Light"],
  ["#e5e5ea", "Silver"],
  ["#2c2c2e", "Space grey"],
  ["#1c1c1e", "Graphite"],
  ["#000000", "Black"],
  ["#0a84ff", "Blue"],
  ["#5e5ce6", "Indigo"],
  ["#bf5af2", "Purple"],
  ["#ff375f", "Pink"],
  ["#ff453a", "Red"],
  ["#ff9f0a", "Orange"],
  ["#ffd60a", "Yellow"],
  ["#30d158", "Green"],
  ["#66d4cf", "Mint"],
  ["#40c8e0", "Teal"],
  ["#64d2ff", "Cyan"],
  ["#ac8e68", "Brown"],
  ["#141414", "Ink"],
].map(([key, label]) => ({ key, label }));

/** The row a key names; an unknown key takes the first. */
export function gradientRow(key: string): GradientRow {
  return gradientCatalogue.find((row) => row.key === key) ?? gradientCatalogue[0];
}

const EMPTY = "#141414";
const blobAlpha = (b: GradientBlob): number => b.a ?? 0.85;

function fillAll(ctx: Ctx2D, w: number, h: number, style: string | CanvasGradient | CanvasPattern): void {
  ctx.fillStyle = style;
  ctx.fillRect(0, 0, w, h);
}

function dimAll(ctx: Ctx2D, w: number, h: number, dim: number): void {
  fillAll(ctx, w, h, `rgba(0,0,0,${Math.min(0.85, dim).toFixed(3)})`);
}

export function paintGradient(ctx: Ctx2D, w: number, h: number, key: string): void {
  const row = gradientRow(key);
  if (row.key === "none") return fillAll(ctx, w, h, "#000");
  const a = ((row.angle ?? 135) * Math.PI) / 180;
  const [dx, dy] = [Math.sin(a), -Math.cos(a)];
  const half = (Math.abs(w * dx) + Math.abs(h * dy)) / 2;
  const line = ctx.createLinearGradient(w / 2 - dx * half, h / 2 - dy * half, w / 2 + dx * half, h / 2 + dy * half);
  row.stops.forEach((c, i) => line.addColorStop(i / (row.stops.length - 1), c));
  fillAll(ctx, w, h, line);
  for (const b of row.blobs ?? []) {
    const A = blobAlpha(b);
    const spot = ctx.createRadialGradient(b.x * w, b.y * h, 0, b.x * w, b.y * h, Math.max(1, b.r * Math.max(w, h)));
    for (const [at, share] of [
      [0, 1],
      [0.35, 0.72],
      [0.65, 0.3],
      [0.88, 0.06],
      [1, 0],
    ])
      spot.addColorStop(at, withAlphaClamped(b.c, A * share));
    fillAll(ctx, w, h, spot);
  }
}

export function shadeEdges(ctx: Ctx2D, w: number, h: number, alpha: number): void {
  const shade = ctx.createRadialGradient(w / 2, h / 2, 0.35 * Math.min(w, h), w / 2, h / 2, 0.75 * Math.max(w, h));
  shade.addColorStop(0, "rgba(0,0,0,0)");
  shade.addColorStop(1, `rgba(0,0,0,${alpha.toFixed(3)})`);
  fillAll(ctx, w, h, shade);
}

const GRAIN = 64;

/** The grain tile's grey levels: the top byte of a 32-bit LCG, one step per pixel in row order. */
export function grainLevels(): Uint8Array {
  const levels = new Uint8Array(GRAIN * GRAIN);
  let state = 2654435769;
  for (let i = 0; i < levels.length; i++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    levels[i] = state >>> 24;
  }
  return levels;
}

export function overlayGrain(ctx: Ctx2D, w: number, h: number, env: RenderEnv): void {
  const tile = env.scratch("grain", GRAIN, GRAIN);
  if (!tile) return;
  if (tile.fresh) {
    const pixels = tile.ctx.createImageData(GRAIN, GRAIN);
    grainLevels().forEach((v, i) => pixels.data.set([v, v, v, 255], i * 4));
    tile.ctx.putImageData(pixels, 0, 0);
  }
  const pattern = ctx.createPattern(tile.canvas, "repeat");
  if (!pattern) return;
  ctx.save();
  ctx.globalCompositeOperation = "overlay";
  ctx.globalAlpha = 0.022;
  fillAll(ctx, w, h, pattern);
  ctx.restore();
}

/** Blur radius of a picture backdrop in pixels, or 0 when it is drawn sharp. */
export function imageBlurRadius(blur: number, w: number, h: number): number {
  return blur > 0.01 ? blur * 0.06 * Math.min(w, h) : 0;
}

export function drawBackground(
  ctx: Ctx2D,
  w: number,
  h: number,
  background: BackgroundKey,
  env: RenderEnv,
  blur = 0,
  dim = 0,
): void {
  ctx.save();
  switch (backgroundKind(background)) {
    case "video":
    case "clip":
      fillAll(ctx, w, h, EMPTY);
      shadeEdges(ctx, w, h, 0.12);
      break;
    case "image": {
      fillAll(ctx, w, h, EMPTY);
      const picture = env.image(background);
      if (picture && picture.width > 0 && picture.height > 0) {
        const s = Math.max(w / picture.width, h / picture.height);
        const [dw, dh] = [picture.width * s, picture.height * s];
        const r = imageBlurRadius(blur, w, h);
        if (r > 0) {
          const g = 2.5 * r;
          ctx.filter = `blur(${r.toFixed(1)}px)`;
          ctx.drawImage(picture.source, (w - dw) / 2 - g, (h - dh) / 2 - g, dw + 2 * g, dh + 2 * g);
          ctx.filter = "none";
        } else ctx.drawImage(picture.source, (w - dw) / 2, (h - dh) / 2, dw, dh);
      }
      if (dim > 0.001) dimAll(ctx, w, h, dim);
      break;
    }
    case "solid":
      fillAll(ctx, w, h, background);
      shadeEdges(ctx, w, h, 0.08);
      overlayGrain(ctx, w, h, env);
      break;
    case "gradient":
      paintGradient(ctx, w, h, background);
      if (background !== "none") overlayGrain(ctx, w, h, env);
  }
  ctx.restore();
}

export interface BackdropSource {
  source: CanvasImageSource;
  width: number;
  height: number;
  srcX?: number;
  srcY?: number;
}

/** Blur radius on the half-size work canvas, or 0 when the pass is skipped. */
export function videoBlurRadius(blur: number, w: number, h: number): number {
  const b = (blur * 0.06 * Math.min(w, h)) / 2;
  return b > 0.3 ? b : 0;
}

export function drawVideoBackdrop(
  ctx: Ctx2D,
  w: number,
  h: number,
  src: BackdropSource,
  env: RenderEnv,
  zoom: number,
  blur: number,
  dim: number,
): void {
  const [sw, sh] = [Math.max(1, src.width), Math.max(1, src.height)];
  const [sx, sy] = [src.srcX ?? 0, src.srcY ?? 0];
  const [gw, gh] = [Math.max(8, Math.round(w / 2)), Math.max(8, Math.round(h / 2))];
  const work = env.scratch("backdrop", gw, gh);
  if (!work) return;
  const k = Math.max(gw / sw, gh / sh) * Math.max(1, zoom);
  const [dw, dh] = [sw * k, sh * k];
  const [dx, dy] = [(gw - dw) / 2, (gh - dh) / 2];
  const g = work.ctx;
  g.save();
  // The work canvas may be larger than this frame needs: only its gw × gh corner is used.
  g.beginPath();
  g.rect(0, 0, gw, gh);
  g.clip();
  fillAll(g, gw, gh, EMPTY);
  g.imageSmoothingEnabled = true;
  g.imageSmoothingQuality = "medium";
  g.drawImage(src.source, sx, sy, sw, sh, dx, dy, dw, dh);
  const b = videoBlurRadius(blur, w, h);
  if (b > 0) {
    g.filter = `blur(${b.toFixed(1)}px)`;
    g.drawImage(src.source, sx, sy, sw, sh, dx, dy, dw, dh);
    g.filter = "none";
  }
  g.restore();
  ctx.save();
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "high";
  ctx.drawImage(work.canvas, 0, 0, gw, gh, 0, 0, w, h);
  if (dim > 0.005) dimAll(ctx, w, h, dim);
  ctx.restore();
}

const pct = (v: number): string => `${v.toFixed(1)}%`;

/** CSS `background` text for a swatch: one radial layer per blob, then the linear gradient. */
export function gradientSwatchCss(row: GradientRow): string {
  const layers = (row.blobs ?? []).map((b) => {
    const A = blobAlpha(b);
    return (
      `radial-gradient(circle at ${pct(100 * b.x)} ${pct(100 * b.y)}, ${withAlphaClamped(b.c, A)} 0%, ` +
      `${withAlphaClamped(b.c, 0.55 * A)} ${pct(45 * b.r)}, ${withAlphaClamped(b.c, 0.15 * A)} ${pct(80 * b.r)}, ` +
      `${withAlphaClamped(b.c, 0)} ${pct(100 * b.r)})`
    );
  });
  layers.push(`linear-gradient(${row.angle ?? 135}deg, ${row.stops.join(", ")})`);
  return layers.join(", ");
}
