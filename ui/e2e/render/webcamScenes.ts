// Webcam and pop-out scenes for the golden frames and the browser probes: the page's own drawers
// on a fixed screen picture and a fixed camera picture.
import { pageMedia } from "../../src/media/pageMedia";
import type { PopOut } from "../../src/model/elements/popOut";
import { defaultStyle } from "../../src/model/style";
import { applyWebcamLook, webcamLooks } from "../../src/model/webcamLooks";
import { defaultWebcamStyle, webcamBorderStyles, type WebcamStyle } from "../../src/model/webcamStyle";
import { drawBackground } from "../../src/render/drawers/background";
import { drawPopOuts } from "../../src/render/drawers/popOuts";
import {
  blendWebcamStyle,
  bubbleRect,
  drawBubble,
  drawFullFrameCamera,
  drawMorphingCamera,
  drawScreenBehind,
  drawSplitPane,
  lerpRect,
  lookMode,
  morphShapeOf,
  splitLayout,
} from "../../src/render/drawers/webcam";
import type { RenderEnv } from "../../src/render/env";
import { roundRectPath } from "../../src/render/text/path";
import type { CropRect, PictureSource, Rect, WebcamFrame } from "../../src/render/types";
import { fixturePicture } from "./backdrops";

export const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia };

type Ctx = CanvasRenderingContext2D;

/** Loads Manrope 800, the name tag's face; the scenes need it first. */
export async function prepare(manrope800: string): Promise<void> {
  const face = new FontFace("Manrope", `url(${manrope800})`, { weight: "800" });
  await face.load();
  document.fonts.add(face);
}

/** The camera's fixed picture: a presenter against a wall, a lamp on the left, a plant on the right. */
export function fixtureFeed(width = 640, height = 360): WebcamFrame {
  const c = document.createElement("canvas");
  [c.width, c.height] = [width, height];
  const g = c.getContext("2d")!;
  const u = width / 640;
  const wall = g.createLinearGradient(0, 0, 0, height);
  wall.addColorStop(0, "#6d8a96");
  wall.addColorStop(1, "#3c5561");
  g.fillStyle = wall;
  g.fillRect(0, 0, width, height);
  g.fillStyle = "#ffd166";
  g.beginPath();
  g.arc(150 * u, 90 * u, 34 * u, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = "#2f7d4f";
  g.beginPath();
  g.ellipse(500 * u, 250 * u, 42 * u, 80 * u, 0.2, 0, Math.PI * 2);
  g.fill();
  // Shoulders, neck, face and hair.
  g.fillStyle = "#c0392b";
  g.beginPath();
  g.ellipse(320 * u, 380 * u, 150 * u, 110 * u, 0, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = "#e0ac83";
  g.fillRect(296 * u, 220 * u, 48 * u, 60 * u);
  g.beginPath();
  g.ellipse(320 * u, 170 * u, 62 * u, 78 * u, 0, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = "#3b2418";
  g.beginPath();
  g.ellipse(320 * u, 120 * u, 66 * u, 40 * u, 0, Math.PI, Math.PI * 2);
  g.fill();
  g.fillStyle = "#1b1b1b";
  for (const x of [298, 342]) {
    g.beginPath();
    g.arc(x * u, 170 * u, 6 * u, 0, Math.PI * 2);
    g.fill();
  }
  return { source: c, width, height };
}

function screenPicture(width = 480, height = 270): PictureSource {
  return { source: fixturePicture(width, height), width, height };
}

const look = (patch: Partial<WebcamStyle> = {}): WebcamStyle => ({ ...defaultWebcamStyle(), ...patch });
const FULL = (p: PictureSource): CropRect => ({ sx: 0, sy: 0, sw: p.width, sh: p.height });

/** The picture fitted and centred in box, drawn through crop as a rounded card; answers the card. */
function drawScreenCard(ctx: Ctx, box: Rect, picture: PictureSource, crop: CropRect, r: number): Rect {
  const fit = Math.min(box.w / picture.width, box.h / picture.height);
  const card = { w: picture.width * fit, h: picture.height * fit, x: 0, y: 0 };
  card.x = box.x + (box.w - card.w) / 2;
  card.y = box.y + (box.h - card.h) / 2;
  ctx.save();
  roundRectPath(ctx, card.x, card.y, card.w, card.h, r);
  ctx.clip();
  ctx.drawImage(picture.source, crop.sx, crop.sy, crop.sw, crop.sh, card.x, card.y, card.w, card.h);
  ctx.restore();
  return card;
}

/** Draws tile into each cell of a grid, each cell as if it were a canvas of its own. */
function grid(
  ctx: Ctx,
  W: number,
  H: number,
  cols: number,
  rows: number,
  count: number,
  tile: (ctx: Ctx, w: number, h: number, i: number) => void,
) {
  const [w, h] = [W / cols, H / rows];
  for (let i = 0; i < count; i++) {
    ctx.save();
    ctx.translate((i % cols) * w, Math.floor(i / cols) * h);
    ctx.beginPath();
    ctx.rect(0, 0, w, h);
    ctx.clip();
    tile(ctx, w, h, i);
    ctx.restore();
  }
}

/** One settled look on a w × h canvas, in the compositor's order: card, screen behind, camera. */
function drawLook(ctx: Ctx, w: number, h: number, wc: WebcamStyle, picture: PictureSource, feed: WebcamFrame): void {
  const style = defaultStyle();
  const minSide = Math.min(w, h);
  drawBackground(ctx, w, h, "dusk", env);
  if (lookMode(wc) === "full") return drawFullFrameCamera(ctx, w, h, feed, style, wc);
  const pad = style.padding * minSide;
  const area = { x: pad, y: pad, w: w - 2 * pad, h: h - 2 * pad };
  const r = (style.radius * minSide) / 1080;
  const split = lookMode(wc) === "split" ? splitLayout(wc, area, minSide) : null;
  const card = drawScreenCard(ctx, split?.screen ?? area, picture, FULL(picture), r);
  if (split) return drawSplitPane(ctx, split.cam, feed, wc, r, style.shadow, true, env);
  drawScreenBehind(ctx, wc, picture, FULL(picture), 0, 0, card.x, card.y, card.w, card.h, r);
  drawBubble(ctx, card.x, card.y, card.w, card.h, feed, wc, null, env);
}

const base = () => look({ label: "Mira Bell" });

export const scenes: Record<string, (ctx: Ctx, W: number, H: number) => void> = {
  /** The twelve one-click looks, each laid over the same edited look, in catalogue order. */
  looks: (ctx, W, H) => {
    const [picture, feed] = [screenPicture(), fixtureFeed()];
    grid(ctx, W, H, 4, 3, 12, (c, w, h, i) => drawLook(c, w, h, applyWebcamLook(base(), webcamLooks[i]), picture, feed));
  },
  /** A circle bubble bending into a hexagon elsewhere on the card: k 0, 0.5 and 1. */
  morph: (ctx, W, H) => {
    const [picture, feed] = [screenPicture(), fixtureFeed()];
    const a = look({ position: "bl", size: 0.3 });
    const b = look({ shape: "hex", position: "tr", size: 0.45, aspect: 1.2, grayscale: 1, border: false });
    grid(ctx, W, H, 3, 1, 3, (c, w, h, i) => {
      const k = i / 2;
      drawBackground(c, w, h, "dusk", env);
      const card = drawScreenCard(c, { x: 12, y: 12, w: w - 24, h: h - 24 }, picture, FULL(picture), 8);
      const [from, to] = [bubbleRect(a, card.x, card.y, card.w, card.h), bubbleRect(b, card.x, card.y, card.w, card.h)];
      drawMorphingCamera(
        c,
        lerpRect(from, to, k),
        feed,
        blendWebcamStyle(a, b, k),
        morphShapeOf(a, from, 8),
        morphShapeOf(b, to, 8),
        k,
        env,
      );
    });
  },
  /** The tag hanging below a circle, inside a circle, inside a rounded bubble. */
  tags: (ctx, W, H) => {
    const [picture, feed] = [screenPicture(), fixtureFeed()];
    const looks = [
      look({ label: "Mira Bell", position: "mc", size: 0.55 }),
      look({ label: "Mira Bell", labelPos: "inside", position: "mc", size: 0.55 }),
      look({
        label: "Mira · host",
        labelPos: "inside",
        shape: "rounded",
        position: "mc",
        size: 0.55,
        labelBg: "#ffd640",
        labelColor: "#141414",
      }),
    ];
    grid(ctx, W, H, 3, 1, 3, (c, w, h, i) => drawLook(c, w, h, looks[i], picture, feed));
  },
  /** Solid, double, gradient and glow borders, thick enough to tell apart. */
  borders: (ctx, W, H) => {
    const [picture, feed] = [screenPicture(), fixtureFeed()];
    grid(ctx, W, H, 4, 1, 4, (c, w, h, i) =>
      drawLook(
        c,
        w,
        h,
        look({ borderStyle: webcamBorderStyles[i], borderWidth: 0.8, position: "mc", size: 0.6, borderColor: "#ffffff" }),
        picture,
        feed,
      ),
    );
  },
  /** A pop-out halfway through its lift (weight and ease 0.5) over a card zoomed onto the picture's lower left. */
  popout: (ctx, W, H) => {
    const picture = screenPicture(960, 540);
    const crop = { sx: 120, sy: 150, sw: 640, sh: 360 };
    drawBackground(ctx, W, H, "dusk", env);
    const card = drawScreenCard(ctx, { x: 48, y: 48, w: W - 96, h: H - 96 }, picture, crop, 12);
    const pop: PopOut = {
      id: "p",
      start: 1,
      end: 5,
      x: 0.26,
      y: 0.66,
      w: 0.24,
      h: 0.2,
      scale: 1.8,
      tx: 0.62,
      ty: 0.36,
      dim: 0.55,
      blur: 0.4,
      radius: 0.12,
      shadow: 0.7,
      border: 0.2,
      borderColor: "#ffffff",
      transition: 0.55,
      ease: "smooth",
      keepSource: false,
    };
    drawPopOuts(ctx, W, H, { pops: [pop] }, 1.275, picture, crop, 0, 0, card, 12, null, null);
  },
};

// Probes: each draws one thing and the test reads pixels back.

function canvas(w: number, h: number): Ctx {
  const c = document.createElement("canvas");
  [c.width, c.height] = [w, h];
  return c.getContext("2d", { willReadFrequently: true })!;
}

const px = (g: Ctx, x: number, y: number) => [...g.getImageData(Math.round(x), Math.round(y), 1, 1).data];

function halves(left: string, right: string, w = 200, h = 100): WebcamFrame {
  const g = canvas(w, h);
  g.fillStyle = left;
  g.fillRect(0, 0, w / 2, h);
  g.fillStyle = right;
  g.fillRect(w / 2, 0, w / 2, h);
  return { source: g.canvas, width: w, height: h };
}

function solid(colour: string, w: number, h: number): PictureSource {
  const g = canvas(w, h);
  g.fillStyle = colour;
  g.fillRect(0, 0, w, h);
  return { source: g.canvas, width: w, height: h };
}

/** A red-left, blue-right feed in a square bubble: the pixels a quarter in from each side. */
export function probeMirror(mirror: boolean): { left: number[]; right: number[] } {
  const g = canvas(200, 200);
  const r = drawBubble(
    g,
    0,
    0,
    200,
    200,
    halves("#ff0000", "#0000ff"),
    look({ shape: "square", corner: 0, position: "mc", size: 0.5, border: false, shadow: false, mirror }),
    null,
    env,
  );
  return { left: px(g, r.x + r.w / 4, r.y + r.h / 2), right: px(g, r.x + (3 * r.w) / 4, r.y + r.h / 2) };
}

/** A white circle bubble on a green card: a corner of its rectangle and its centre. */
export function probeCircleCorners(): { corner: number[]; centre: number[] } {
  const g = canvas(200, 200);
  g.fillStyle = "#00ff00";
  g.fillRect(0, 0, 200, 200);
  const r = drawBubble(
    g,
    0,
    0,
    200,
    200,
    halves("#ffffff", "#ffffff"),
    look({ position: "mc", size: 0.6, border: false }),
    null,
    env,
  );
  return { corner: px(g, r.x + 3, r.y + 3), centre: px(g, r.x + r.w / 2, r.y + r.h / 2) };
}

/** A white card with round corners on magenta, darkened and blurred behind a bubble. */
export function probeScreenBehind(): Record<string, number[]> {
  const g = canvas(200, 140);
  g.fillStyle = "#ff00ff";
  g.fillRect(0, 0, 200, 140);
  const picture = solid("#ffffff", 160, 100);
  const card = drawScreenCard(g, { x: 20, y: 20, w: 160, h: 100 }, picture, FULL(picture), 30);
  drawScreenBehind(g, look({ screenDim: 0.9, screenBlur: 1 }), picture, FULL(picture), 0, 0, card.x, card.y, card.w, card.h, 30);
  return { outsideCorner: px(g, 23, 23), outsideLeft: px(g, 10, 70), outsideBelow: px(g, 100, 130), inside: px(g, 100, 70) };
}

const popAt = (patch: Partial<PopOut>): PopOut => ({
  id: "p",
  start: 0,
  end: 10,
  x: 0.4,
  y: 0.4,
  w: 0.2,
  h: 0.2,
  scale: 2,
  tx: 0.5,
  ty: 0.5,
  dim: 0.55,
  blur: 0.4,
  radius: 0,
  shadow: 0.7,
  border: 1,
  borderColor: "#ffffff",
  transition: 0.55,
  ease: "smooth",
  keepSource: true,
  ...patch,
});

/** Two pop-outs aimed at the canvas centre, a big one outlined red, a smaller one blue: their left edges. */
export function probeTwoPopOuts(): { red: number[]; blue: number[]; redInside: number[] } {
  const [W, H] = [960, 540];
  const g = canvas(W, H);
  g.fillStyle = "#202020";
  g.fillRect(0, 0, W, H);
  const picture = solid("#c8c8c8", 800, 450);
  const card = drawScreenCard(g, { x: 80, y: 45, w: 800, h: 450 }, picture, FULL(picture), 16);
  const layout = { card, bubble: null, pops: new Map<string, Rect>(), texts: new Map(), fx: new Map(), crop: FULL(picture) };
  const pops = [popAt({ id: "a", scale: 3, borderColor: "#ff0000" }), popAt({ id: "b", scale: 1.5, borderColor: "#0000ff" })];
  drawPopOuts(g, W, H, { pops }, 5, picture, FULL(picture), 0, 0, card, 16, null, layout);
  const [a, b] = [layout.pops.get("a")!, layout.pops.get("b")!];
  const bw = Math.max(1.5, 540 * 0.012);
  return {
    red: px(g, a.x + bw / 2, a.y + a.h / 2),
    blue: px(g, b.x + bw / 2, b.y + b.h / 2),
    redInside: px(g, a.x + bw * 2, a.y + a.h / 2),
  };
}

/** Black and white stripes 8 px wide, lifted 2× out of a 2× zoom: mid-tones in the card's row and behind it. */
export function probeSharpPopOut(): { cardMid: number; behindMid: number } {
  const [W, H] = [960, 540];
  const g = canvas(W, H);
  const s = canvas(800, 450);
  for (let x = 0; x < 800; x += 16) {
    s.fillStyle = "#000000";
    s.fillRect(x, 0, 8, 450);
    s.fillStyle = "#ffffff";
    s.fillRect(x + 8, 0, 8, 450);
  }
  const picture = { source: s.canvas, width: 800, height: 450 };
  const crop = { sx: 200, sy: 112.5, sw: 400, sh: 225 };
  const card = drawScreenCard(g, { x: 80, y: 45, w: 800, h: 450 }, picture, crop, 0);
  const layout = { card, bubble: null, pops: new Map<string, Rect>(), texts: new Map(), fx: new Map(), crop };
  drawPopOuts(
    g,
    W,
    H,
    { pops: [popAt({ x: 0.45, y: 0.45, w: 0.1, h: 0.1, border: 0, shadow: 0, dim: 0 })] },
    5,
    picture,
    crop,
    0,
    0,
    card,
    0,
    null,
    layout,
  );
  const k = layout.pops.get("p")!;
  const midShare = (x0: number, x1: number, y: number) => {
    const row = g.getImageData(Math.round(x0), Math.round(y), Math.round(x1 - x0), 1).data;
    let mid = 0;
    for (let i = 0; i < row.length; i += 4) if (row[i] > 40 && row[i] < 215) mid++;
    return mid / (row.length / 4);
  };
  return { cardMid: midShare(k.x + 4, k.x + k.w - 4, k.y + k.h / 2), behindMid: midShare(card.x + 10, k.x - 10, k.y + k.h / 2) };
}

/**
 * A frame red everywhere but its grey picture (100, 50, 200 × 150), as a region recording holds
 * the whole monitor: the screen behind a bubble and a pop-out reaching past the picture's edge,
 * both blurred. Answers how many pixels turned red. Resampling a scaled copy may blend in the one
 * texel beyond its source's edge (the canvas allows it), so a thin seam may tint; a leak is areas.
 */
export function probeCroppedAway(): number {
  const frame = canvas(400, 300);
  frame.fillStyle = "#ff0000";
  frame.fillRect(0, 0, 400, 300);
  frame.fillStyle = "#808080";
  frame.fillRect(100, 50, 200, 150);
  const picture: PictureSource = { source: frame.canvas, width: 200, height: 150, srcX: 100, srcY: 50 };
  const [W, H] = [480, 270];
  const g = canvas(W, H);
  g.fillStyle = "#202020";
  g.fillRect(0, 0, W, H);
  const card = { x: 40, y: 22.5, w: 400, h: 225 };
  // The card as the picture shows it (the compositor's own drawing of it is not under test here).
  g.fillStyle = "#808080";
  g.fillRect(card.x, card.y, card.w, card.h);
  drawScreenBehind(
    g,
    look({ screenBlur: 1, screenDim: 0.2 }),
    picture,
    FULL(picture),
    100,
    50,
    card.x,
    card.y,
    card.w,
    card.h,
    12,
  );
  const pops = [popAt({ x: 0.8, w: 0.5, y: -0.2, h: 0.5, blur: 1, keepSource: false, border: 0 })];
  drawPopOuts(g, W, H, { pops }, 5, picture, FULL(picture), 100, 50, card, 12, null, null);
  return reddish(g);
}

function reddish(g: Ctx): number {
  const { data } = g.getImageData(0, 0, g.canvas.width, g.canvas.height);
  let red = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] > data[i + 1] + 40) red++;
  return red;
}
