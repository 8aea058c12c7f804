// Backdrops and frames in the browser: the page's own drawers and caches, a fixed picture for the
// card, and the scenes the golden frames and probes draw.
import { decodeGif, loadStickerMedia, stickerMedia } from "../../src/media/stickers";
import { loadBackgroundImage } from "../../src/media/backgroundImages";
import { pageMedia } from "../../src/media/pageMedia";
import { defaultStyle } from "../../src/model/style";
import type { RenderEnv } from "../../src/render/env";
import { drawBackground, drawVideoBackdrop, gradientCatalogue, solidCatalogue } from "../../src/render/drawers/background";
import {
  drawFrameBacking,
  drawWindowFrame,
  frameHasTitleBar,
  frameInsets,
  frameIsStrip,
  frameOuterRadius,
  isLightFrame,
  type FrameStyle,
} from "../../src/render/drawers/frame";
import { roundRectPath } from "../../src/render/text/path";
import { frameKeys, type FrameKey } from "../../src/model/style";

export const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia };
export { decodeGif, drawBackground, drawVideoBackdrop, loadBackgroundImage, loadStickerMedia, stickerMedia };

/** The card's fixed picture: a small desktop with a sidebar, a title, text lines and a button. */
export function fixturePicture(width = 480, height = 270): HTMLCanvasElement {
  const c = document.createElement("canvas");
  [c.width, c.height] = [width, height];
  const g = c.getContext("2d")!;
  const u = width / 480;
  g.fillStyle = "#f4f6fa";
  g.fillRect(0, 0, width, height);
  g.fillStyle = "#1f2a44";
  g.fillRect(0, 0, 110 * u, height);
  g.fillStyle = "#3b82f6";
  g.fillRect(14 * u, 20 * u, 82 * u, 14 * u);
  g.fillStyle = "#52607a";
  for (let i = 0; i < 5; i++) g.fillRect(14 * u, (50 + 22 * i) * u, 70 * u, 8 * u);
  g.fillStyle = "#111827";
  g.fillRect(132 * u, 22 * u, 200 * u, 18 * u);
  g.fillStyle = "#9aa3b5";
  for (let i = 0; i < 6; i++) g.fillRect(132 * u, (60 + 18 * i) * u, (300 - 30 * (i % 3)) * u, 7 * u);
  g.fillStyle = "#ff5a36";
  g.fillRect(132 * u, 190 * u, 96 * u, 30 * u);
  g.fillStyle = "#ffd166";
  g.beginPath();
  g.arc(400 * u, 200 * u, 36 * u, 0, Math.PI * 2);
  g.fill();
  return c;
}

/** Loads the chrome's two Manrope weights and the picture backdrop; every scene needs them first. */
export async function prepare(manrope500: string, manrope600: string): Promise<void> {
  for (const [weight, url] of [
    ["500", manrope500],
    ["600", manrope600],
  ]) {
    const face = new FontFace("Manrope", `url(${url})`, { weight });
    await face.load();
    document.fonts.add(face);
  }
  await loadBackgroundImage("img:/fixture", fixturePicture(320, 180).toDataURL("image/png"));
}

type Ctx = CanvasRenderingContext2D;

/** One frame's card in the compositor's order: backing, shadow, picture, then the frame over it. */
export function drawCard(ctx: Ctx, W: number, H: number, patch: Partial<FrameStyle>, picture = fixturePicture()): void {
  const style: FrameStyle = { ...defaultStyle(), padding: 0.1, radius: 14, shadow: 0.6, ...patch };
  const minSide = Math.min(W, H);
  const s = minSide / 1080;
  const pad = style.padding * minSide;
  const I = frameInsets(style, W, H);
  const box = {
    x: pad + I.left,
    y: pad + I.top,
    w: Math.max(1, W - 2 * pad - I.left - I.right),
    h: Math.max(1, H - 2 * pad - I.top - I.bottom),
  };
  const fit = Math.min(box.w / picture.width, box.h / picture.height);
  const P = { w: picture.width * fit, h: picture.height * fit, x: 0, y: 0 };
  P.x = box.x + (box.w - P.w) / 2;
  P.y = box.y + (box.h - P.h) / 2;
  const r = style.radius * s;
  const F = { x: P.x - I.left, y: P.y - I.top, w: P.w + I.left + I.right, h: P.h + I.top + I.bottom };
  const light = isLightFrame(style);
  const R = frameOuterRadius(style, r, I);
  drawFrameBacking(ctx, F, R, style, light, minSide);
  if (style.shadow > 0.01 && style.background !== "none") {
    ctx.save();
    ctx.shadowColor = `rgba(0,0,0,${0.55 * style.shadow})`;
    ctx.shadowBlur = 60 * style.shadow * s;
    ctx.shadowOffsetY = 18 * style.shadow * s;
    roundRectPath(ctx, F.x, F.y, F.w, F.h, R);
    ctx.fillStyle = "#000";
    ctx.fill();
    ctx.restore();
  }
  ctx.save();
  const top = frameHasTitleBar(style) ? 0 : r;
  const bottom = frameIsStrip(style) ? 0 : r;
  ctx.beginPath();
  ctx.roundRect(P.x, P.y, P.w, P.h, [top, top, bottom, bottom]);
  ctx.clip();
  ctx.drawImage(picture, P.x, P.y, P.w, P.h);
  ctx.restore();
  drawWindowFrame(ctx, F, R, I, style, light, minSide);
}

/** Draws `tile` into each cell of a grid, each cell as if it were a canvas of its own. */
function grid(
  ctx: Ctx,
  W: number,
  H: number,
  cols: number,
  rows: number,
  count: number,
  tile: (ctx: Ctx, w: number, h: number, i: number) => void,
): void {
  const [w, h] = [W / cols, H / rows];
  ctx.fillStyle = "#808080";
  ctx.fillRect(0, 0, W, H);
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

const video = () => ({ source: fixturePicture(320, 180), width: 320, height: 180 });

export const scenes: Record<string, (ctx: Ctx, W: number, H: number) => void> = {
  gradients: (ctx, W, H) => grid(ctx, W, H, 5, 5, 25, (c, w, h, i) => drawBackground(c, w, h, gradientCatalogue[i].key, env)),
  solids: (ctx, W, H) => {
    const extra: ((c: Ctx, w: number, h: number) => void)[] = [
      (c, w, h) => drawBackground(c, w, h, "img:/fixture", env),
      (c, w, h) => drawBackground(c, w, h, "img:/fixture", env, 0.5, 0),
      (c, w, h) => drawBackground(c, w, h, "img:/fixture", env, 0, 0.6),
      (c, w, h) => drawVideoBackdrop(c, w, h, video(), env, 1, 0, 0),
      (c, w, h) => drawVideoBackdrop(c, w, h, video(), env, 2, 0.5, 0.3),
    ];
    grid(ctx, W, H, 5, 5, 25, (c, w, h, i) =>
      i < 20 ? drawBackground(c, w, h, solidCatalogue[i].key, env) : extra[i - 20](c, w, h),
    );
  },
  ...Object.fromEntries(
    (["light", "dark"] as const).map((tone) => [
      `frames-${tone}`,
      (ctx: Ctx, W: number, H: number) =>
        grid(ctx, W, H, 5, 4, 19, (c, w, h, i) => {
          drawBackground(c, w, h, tone === "light" ? "cloud" : "graphite", env);
          drawCard(c, w, h, { frame: frameKeys[i], frameTone: tone, frameTitle: "pelko.app/docs", background: "cloud" });
        }),
    ]),
  ),
  widths: (ctx, W, H) => {
    const frames: FrameKey[] = ["mat", "deck", "outline", "gradient", "glow", "glass", "ring", "offset"];
    grid(ctx, W, H, 4, 4, 16, (c, w, h, i) => {
      drawBackground(c, w, h, "img:/fixture", env, 0.6, 0.3);
      drawCard(c, w, h, { frame: frames[i % 8], frameWidth: i < 8 ? 0 : 1, background: "img:/fixture", frameColor: "#ffffff" });
    });
  },
};

for (const frame of ["mac", "windows", "browser", "tabs", "terminal", "strip", "mat"] as const)
  scenes[`chrome-${frame}`] = (ctx, W, H) => {
    const tone = frame === "browser" || frame === "strip" || frame === "terminal" ? "dark" : "light";
    drawBackground(ctx, W, H, "none", env);
    drawCard(ctx, W, H, {
      frame,
      frameTone: tone,
      frameTitle: frame === "browser" ? "" : "https://pelko.app/docs/start",
      background: "none",
    });
  };
