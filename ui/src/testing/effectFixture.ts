// The effect drawers' fixture: a drawn desktop picture inside a larger source frame (so a wrong
// crop offset shows), the card off the canvas origin under a 1.5× zoom, named regions on things
// in the picture, and a pointer track that wanders and clicks.
import { zoomSourceRect } from "../render/camera/zoom";
import type { PictureGeometry } from "../render/effects/geometry";
import { roundRectPath } from "../render/text/path";
import type { Ctx2D, PointerTrack } from "../render/types";

/** The source frame: the picture sits at (PICTURE_X, PICTURE_Y) inside it. */
export const SOURCE_W = 1360;
export const SOURCE_H = 800;
export const PICTURE_X = 40;
export const PICTURE_Y = 48;
export const PICTURE_W = 1280;
export const PICTURE_H = 720;

/** Regions on things in the picture, in picture fractions; all inside the zoomed view. */
export const fixtureRegions = {
  button: { x: 0.3, y: 0.62, w: 0.14, h: 0.07 },
  title: { x: 0.3, y: 0.2, w: 0.3, h: 0.06 },
  card: { x: 0.55, y: 0.42, w: 0.2, h: 0.26 },
  icon: { x: 0.62, y: 0.22, w: 0.08, h: 0.14 },
  menu: { x: 0.16, y: 0.34, w: 0.1, h: 0.05 },
} as const;

export type FixtureRegion = keyof typeof fixtureRegions;

export interface EffectFixture {
  W: number;
  H: number;
  geometry: PictureGeometry;
  track: PointerTrack;
  /** The card's corner radius. */
  radius: number;
}

/** The fixture for a W × H canvas (640 × 360 puts the card at (60, 40)). */
export function effectFixture(W = 640, H = 360): EffectFixture {
  const k = W / 640;
  const crop = zoomSourceRect({ scale: 1.5, cx: 0.4, cy: 0.35 }, PICTURE_W, PICTURE_H);
  return {
    W,
    H,
    geometry: {
      ox: 60 * k,
      oy: 40 * k,
      dw: 528 * k,
      dh: 297 * k,
      crop,
      offX: PICTURE_X,
      offY: PICTURE_Y,
      vw: PICTURE_W,
      vh: PICTURE_H,
    },
    track: fixtureTrack(),
    radius: 10 * k,
  };
}

/** 60 samples a second for 8 s: a loop over the picture, a click at 1 s and 3 s, the button held between. */
export function fixtureTrack(): PointerTrack {
  const n = 8 * 60 + 1;
  const t = new Float64Array(n);
  const x = new Float64Array(n);
  const y = new Float64Array(n);
  const buttons = new Uint8Array(n);
  for (let i = 0; i < n; i++) {
    t[i] = i / 60;
    x[i] = PICTURE_W * (0.45 + 0.2 * Math.cos(t[i] * 0.9));
    y[i] = PICTURE_H * (0.45 + 0.2 * Math.sin(t[i] * 1.3));
    buttons[i] = t[i] >= 1 && t[i] < 1.2 ? 1 : 0;
  }
  const at = (s: number) => ({ t: s, x: x[s * 60], y: y[s * 60], button: 0 });
  return { t, x, y, buttons, clicks: [at(1), at(3)], keys: [] };
}

/** Draws the source frame (SOURCE_W × SOURCE_H) with the picture in it. */
export function drawFixtureSource(g: Ctx2D): void {
  // Outside the picture: a loud stripe pattern that must never show in the card.
  g.fillStyle = "#ff00ff";
  g.fillRect(0, 0, SOURCE_W, SOURCE_H);
  g.save();
  g.translate(PICTURE_X, PICTURE_Y);
  const [w, h] = [PICTURE_W, PICTURE_H];
  g.fillStyle = "#f4f6fa";
  g.fillRect(0, 0, w, h);
  g.fillStyle = "#1f2a44";
  g.fillRect(0, 0, 0.27 * w, h);
  g.fillStyle = "#3b82f6";
  g.fillRect(0.16 * w, 0.34 * h, 0.1 * w, 0.05 * h);
  g.fillStyle = "#52607a";
  for (let i = 0; i < 8; i++) g.fillRect(0.16 * w, (0.42 + 0.05 * i) * h, 0.08 * w, 0.02 * h);
  g.fillStyle = "#111827";
  g.fillRect(0.3 * w, 0.2 * h, 0.3 * w, 0.06 * h);
  g.fillStyle = "#9aa3b5";
  for (let i = 0; i < 7; i++) g.fillRect(0.3 * w, (0.31 + 0.04 * i) * h, (0.22 - 0.03 * (i % 3)) * w, 0.016 * h);
  g.fillStyle = "#ff5a36";
  roundRectPath(g, 0.3 * w, 0.62 * h, 0.14 * w, 0.07 * h, 0.012 * w);
  g.fill();
  g.fillStyle = "#ffffff";
  roundRectPath(g, 0.55 * w, 0.42 * h, 0.2 * w, 0.26 * h, 0.012 * w);
  g.fill();
  g.strokeStyle = "#d5dae3";
  g.lineWidth = 2;
  g.stroke();
  g.fillStyle = "#22c55e";
  g.fillRect(0.57 * w, 0.46 * h, 0.16 * w, 0.08 * h);
  g.fillStyle = "#ffd166";
  g.beginPath();
  g.arc(0.66 * w, 0.29 * h, 0.05 * w, 0, 2 * Math.PI);
  g.fill();
  g.restore();
}

/** A plain grey backdrop and the picture in the card through the zoom crop. */
export function drawFixtureCard(ctx: Ctx2D, f: EffectFixture, source: CanvasImageSource): void {
  const g = f.geometry;
  ctx.save();
  ctx.fillStyle = "#3a3f4b";
  ctx.fillRect(0, 0, f.W, f.H);
  roundRectPath(ctx, g.ox, g.oy, g.dw, g.dh, f.radius);
  ctx.clip();
  ctx.drawImage(source, g.offX + g.crop.sx, g.offY + g.crop.sy, g.crop.sw, g.crop.sh, g.ox, g.oy, g.dw, g.dh);
  ctx.restore();
}

/** Runs `draw` inside the card's clip, as the compositor calls the region effects. */
export function inCard(ctx: Ctx2D, f: EffectFixture, draw: () => void): void {
  const g = f.geometry;
  ctx.save();
  roundRectPath(ctx, g.ox, g.oy, g.dw, g.dh, f.radius);
  ctx.clip();
  draw();
  ctx.restore();
}
