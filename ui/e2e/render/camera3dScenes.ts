// 3D camera scenes for the golden frames and the browser probes, and the reference painters'
// pictures: the page's own drawers on canvases of this page.
import { pageMedia } from "../../src/media/pageMedia";
import { normalizeCamera3DBlock, type Pose3D } from "../../src/model/elements/camera3d";
import { camera3DAt, drawCameraPlane, type Camera3DState } from "../../src/render/camera/camera3d";
import { drawBackground } from "../../src/render/drawers/background";
import type { RenderEnv } from "../../src/render/env";
import { roundRectPath } from "../../src/render/text/path";
import { paintReferencePicture, paintReferenceWebcam, referenceProject } from "../../src/testing/reference";

export const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia };

type Ctx = CanvasRenderingContext2D;

function canvas(w: number, h: number): Ctx {
  const c = document.createElement("canvas");
  [c.width, c.height] = [w, h];
  return c.getContext("2d")!;
}

/** The card surface as the compositor hands it over: the reference screen at t in a rounded card. */
function cardSurface(w: number, h: number, t: number): HTMLCanvasElement {
  const g = canvas(w, h);
  roundRectPath(g, 0, 0, w, h, Math.min(w, h) * 0.04);
  g.clip();
  paintReferencePicture(g, t, w, h);
  return g.canvas;
}

/** A move of the preset, 4 s long from 0, as the studio adds one, at its middle. */
function midMove(preset: string, patch: Record<string, unknown> = {}): Camera3DState {
  const block = normalizeCamera3DBlock({ id: preset, start: 0, end: 4, preset, edgeBlur: 0.25, lighting: 0.35, ...patch });
  return camera3DAt([block!], 2)!;
}

const MOVES: [label: string, state: () => Camera3DState][] = [
  ["reference edit at 35 s", () => camera3DAt(referenceProject().cams, 35)!],
  ["swing left", () => midMove("swing-left")],
  ["flip up, reflected", () => midMove("flip-up", { reflection: 0.6 })],
  ["orbit, lit", () => midMove("orbit", { lighting: 1 })],
  ["spin", () => midMove("spin")],
  ["isometric on no background", () => midMove("isometric", { reflection: 0.4 })],
];

export const scenes: Record<string, (ctx: Ctx, W: number, H: number) => void> = {
  /** Six moves at their middle, each on its own backdrop with a card of a third of its width. */
  poses: (ctx, W, H) => {
    const [cols, rows] = [3, 2];
    const [w, h] = [W / cols, H / rows];
    const surface = cardSurface(Math.round(w * 0.6), Math.round(h * 0.6), 12);
    MOVES.forEach(([label, state], i) => {
      ctx.save();
      ctx.translate((i % cols) * w, Math.floor(i / cols) * h);
      ctx.beginPath();
      ctx.rect(0, 0, w, h);
      ctx.clip();
      const background = label.includes("no background") ? "none" : "ocean";
      if (background === "none") {
        ctx.fillStyle = "#2a2a2e";
        ctx.fillRect(0, 0, w, h);
      } else drawBackground(ctx, w, h, background, env);
      drawCameraPlane(ctx, surface, surface.width, surface.height, state(), w, h, background, env);
      ctx.restore();
    });
  },
};

const pose = (p: Partial<Pose3D>): Pose3D => ({ rx: 0, ry: 0, rz: 0, x: 0, y: 0, scale: 1, ...p });
const stateOf = (p: Partial<Pose3D>, patch: Partial<Camera3DState> = {}): Camera3DState => ({
  pose: pose(p),
  edgeBlur: 0,
  full: 0,
  shadow: 0,
  lighting: 0,
  reflection: 0,
  ...patch,
});

const MAGENTA = "#ff00ff";

/**
 * A uniform grey plane, lit, on magenta: the middle row and column of pixels across it, each
 * [r, g, b] from one plane edge to the other (a few pixels in from each edge).
 */
export function probeLitPlane(p: Partial<Pose3D>, lighting: number): { across: number[][]; down: number[][] } {
  const [W, H] = [800, 500];
  const g = canvas(W, H);
  g.fillStyle = MAGENTA;
  g.fillRect(0, 0, W, H);
  const surface = canvas(400, 240);
  surface.fillStyle = "#808080";
  surface.fillRect(0, 0, 400, 240);
  drawCameraPlane(g, surface.canvas, 400, 240, stateOf(p, { lighting }), W, H, "none");
  const data = g.getImageData(0, 0, W, H).data;
  const at = (x: number, y: number) => Array.from(data.slice((y * W + x) * 4, (y * W + x) * 4 + 3));
  const inPlane = (x: number, y: number) => {
    const [r, gr, b] = at(x, y);
    return !(r > 200 && b > 200 && gr < 60);
  };
  // The plane's extent along the middle lines, trimmed of its anti-aliased edges.
  const run = (n: number, read: (i: number) => boolean) => {
    let lo = 0;
    while (lo < n && !read(lo)) lo++;
    let hi = n - 1;
    while (hi > lo && !read(hi)) hi--;
    return [lo + 3, hi - 3];
  };
  const [x0, x1] = run(W, (x) => inPlane(x, H / 2));
  const [y0, y1] = run(H, (y) => inPlane(W / 2, y));
  const across: number[][] = [];
  for (let x = x0; x <= x1; x++) across.push(at(x, H / 2));
  const down: number[][] = [];
  for (let y = y0; y <= y1; y++) down.push(at(W / 2, y));
  return { across, down };
}

/**
 * A card as large as the canvas, slightly turned and dollied in, drawn under a camera shake onto a
 * magenta canvas: how many pixels stay magenta, and where the card's red centre mark landed.
 */
export function probeShake(dx: number, dy: number, scale: number): { magenta: number; mark: { x: number; y: number } } {
  const [W, H] = [640, 360];
  const g = canvas(W, H);
  g.fillStyle = MAGENTA;
  g.fillRect(0, 0, W, H);
  const surface = canvas(W, H);
  surface.fillStyle = "#2a9d8f";
  surface.fillRect(0, 0, W, H);
  surface.fillStyle = "#ff0000";
  surface.fillRect(W / 2 - 10, H / 2 - 10, 20, 20);
  g.save();
  g.translate(W / 2 + dx, H / 2 + dy);
  g.scale(scale, scale);
  g.translate(-W / 2, -H / 2);
  drawCameraPlane(
    g,
    surface.canvas,
    W,
    H,
    stateOf({ rx: 3, ry: -4, scale: 1.15 }, { lighting: 0.35, shadow: 0.6 }),
    W,
    H,
    "ocean",
  );
  g.restore();
  const data = g.getImageData(0, 0, W, H).data;
  let magenta = 0;
  let [sx, sy, n] = [0, 0, 0];
  for (let i = 0; i < W * H; i++) {
    const [r, gr, b] = [data[i * 4], data[i * 4 + 1], data[i * 4 + 2]];
    if (r === 255 && gr === 0 && b === 255) magenta++;
    if (r > 200 && gr < 60 && b < 60) {
      sx += i % W;
      sy += Math.floor(i / W);
      n++;
    }
  }
  return { magenta, mark: { x: sx / Math.max(1, n), y: sy / Math.max(1, n) } };
}

/**
 * A shadowed plane on a 1280 × 720 canvas drawn with work canvases of its own, first by itself,
 * then after a wider plane left its larger shadow on the same work canvas: the largest difference
 * of any channel between the two frames.
 */
export function shadowAfterWiderOne(): number {
  const held = new Map<string, { canvas: OffscreenCanvas; ctx: OffscreenCanvasRenderingContext2D }>();
  const own: RenderEnv = {
    ...env,
    scratch(name, w, h) {
      let s = held.get(name);
      if (!s) {
        const c = new OffscreenCanvas(w, h);
        held.set(name, (s = { canvas: c, ctx: c.getContext("2d")! }));
      }
      // As the page's: grown only (a width set at all clears the canvas).
      if (s.canvas.width < w) s.canvas.width = w;
      if (s.canvas.height < h) s.canvas.height = h;
      return { ...s, fresh: false };
    },
  };
  const [W, H] = [1280, 720];
  const surface = canvas(640, 360);
  surface.fillStyle = "#e8e8e8";
  surface.fillRect(0, 0, 640, 360);
  const plane = (w: number, h: number) => {
    const g = canvas(W, H);
    g.fillStyle = "#6fa8dc";
    g.fillRect(0, 0, W, H);
    drawCameraPlane(g, surface.canvas, w, h, stateOf({ rx: 12, ry: -18 }, { shadow: 0.8 }), W, H, "ocean", own);
    return g.getImageData(0, 0, W, H).data;
  };
  const alone = plane(640, 360);
  plane(1100, 620);
  const after = plane(640, 360);
  let worst = 0;
  for (let i = 0; i < alone.length; i++) worst = Math.max(worst, Math.abs(alone[i] - after[i]));
  return worst;
}

/** The reference picture (or webcam) painted at t on a fresh canvas, its pixels hashed. */
export function paintedHash(what: "picture" | "webcam", t: number): string {
  const [w, h] = what === "picture" ? [1920, 1080] : [640, 360];
  const g = canvas(w, h);
  if (what === "picture") paintReferencePicture(g, t);
  else paintReferenceWebcam(g, t);
  const data = g.getImageData(0, 0, w, h).data;
  // FNV-1a over every byte: equal pictures give equal hashes.
  let x = 0x811c9dc5;
  for (let i = 0; i < data.length; i++) x = Math.imul(x ^ data[i], 0x01000193) >>> 0;
  return x.toString(16);
}

/** How many pixels differ between the painter's pictures at two times. */
export function paintedDifference(what: "picture" | "webcam", a: number, b: number): number {
  const [w, h] = what === "picture" ? [1920, 1080] : [640, 360];
  const read = (t: number) => {
    const g = canvas(w, h);
    if (what === "picture") paintReferencePicture(g, t);
    else paintReferenceWebcam(g, t);
    return g.getImageData(0, 0, w, h).data;
  };
  const [da, db] = [read(a), read(b)];
  let n = 0;
  for (let i = 0; i < da.length; i += 4) if (da[i] !== db[i] || da[i + 1] !== db[i + 1] || da[i + 2] !== db[i + 2]) n++;
  return n;
}

/** The reference picture and webcam at t, side by side, for a look. */
export function referenceSheet(ctx: Ctx, W: number, H: number, t: number): void {
  ctx.fillStyle = "#2a2a2e";
  ctx.fillRect(0, 0, W, H);
  paintReferencePicture(ctx, t, (W * 2) / 3, H);
  const g = canvas(640, 360);
  paintReferenceWebcam(g, t);
  ctx.drawImage(g.canvas, (W * 2) / 3, 0, W / 3, H / 2);
}
