import { expect, test, type Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import { encodeGif } from "../support/gif";
import { expectGolden } from "./golden";
import type * as Backdrops from "./backdrops";

declare global {
  interface Window {
    backdrops: typeof Backdrops;
  }
}

let script: string;
const fontUrl = (weight: number) =>
  `data:font/woff2;base64,${readFileSync(join(import.meta.dirname, "..", "..", "node_modules", "@fontsource", "manrope", "files", `manrope-latin-${weight}-normal.woff2`)).toString("base64")}`;

test.beforeAll(async () => {
  script = await bundleModule(join(import.meta.dirname, "backdrops.ts"), "backdrops");
});

// A page at a local address: a secure context, as the studio's is, so the GIF decoder exists.
async function open(page: Page): Promise<void> {
  await page.route("http://localhost:9/", (route) =>
    route.fulfill({ contentType: "text/html", body: "<!doctype html><html><body style='margin:0'></body></html>" }),
  );
  await page.goto("http://localhost:9/");
  await page.addScriptTag({ content: script });
  await page.evaluate(([a, b]) => window.backdrops.prepare(a, b), [fontUrl(500), fontUrl(600)]);
}

async function scene(page: Page, name: string, width: number, height: number): Promise<Buffer> {
  const dataUrl = await page.evaluate(
    ({ name, width, height }) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [width, height];
      window.backdrops.scenes[name](canvas.getContext("2d")!, width, height);
      return canvas.toDataURL("image/png");
    },
    { name, width, height },
  );
  return Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");
}

const GOLDENS: [name: string, width: number, height: number][] = [
  ["gradients", 400, 225],
  ["solids", 400, 225],
  ["frames-light", 800, 360],
  ["frames-dark", 800, 360],
  ["widths", 640, 360],
  ...["mac", "windows", "browser", "tabs", "terminal", "strip", "mat"].map((f): [string, number, number] => [
    `chrome-${f}`,
    1280,
    720,
  ]),
];

for (const [name, width, height] of GOLDENS)
  test(`the ${name} sheet matches its golden`, async ({ page }) => {
    await open(page);
    expectGolden(await scene(page, name, width, height), name);
  });

// Pixel probes: each draws one thing on a small canvas and reads pixels back.
test("backdrop pixels", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(async () => {
    const { drawBackground, drawVideoBackdrop, drawCard, env, loadBackgroundImage } = window.backdrops;
    const canvas = (w: number, h: number) => {
      const c = document.createElement("canvas");
      [c.width, c.height] = [w, h];
      return c.getContext("2d", { willReadFrequently: true })!;
    };
    const px = (g: CanvasRenderingContext2D, x: number, y: number) => [...g.getImageData(x, y, 1, 1).data];
    const redBlue = document.createElement("canvas");
    [redBlue.width, redBlue.height] = [200, 100];
    const rb = redBlue.getContext("2d")!;
    rb.fillStyle = "#ff0000";
    rb.fillRect(0, 0, 100, 100);
    rb.fillStyle = "#0000ff";
    rb.fillRect(100, 0, 100, 100);
    await loadBackgroundImage("img:/rb", redBlue.toDataURL());
    const white = document.createElement("canvas");
    [white.width, white.height] = [64, 64];
    const wg = white.getContext("2d")!;
    wg.fillStyle = "#ffffff";
    wg.fillRect(0, 0, 64, 64);
    await loadBackgroundImage("img:/white", white.toDataURL());
    // A failed load keeps the picture the key had.
    await loadBackgroundImage("img:/white", "data:image/png;base64,AAAA");

    const out: Record<string, number[]> = {};
    let g = canvas(160, 90);
    drawBackground(g, 160, 90, "flame", env);
    out.flameTop = px(g, 80, 1);
    out.flameBottom = px(g, 80, 88);
    g = canvas(160, 90);
    drawBackground(g, 160, 90, "none", env);
    out.none = [...new Set(g.getImageData(0, 0, 160, 90).data)];
    g = canvas(160, 90);
    drawBackground(g, 160, 90, "#808080", env);
    out.solidCorner = px(g, 0, 0);
    out.solidCentre = px(g, 80, 45);
    // A 2:1 picture on a 1:1 canvas: cover crops the sides, red left, blue right.
    g = canvas(100, 100);
    drawBackground(g, 100, 100, "img:/rb", env);
    out.coverLeft = px(g, 10, 50);
    out.coverRight = px(g, 90, 50);
    g = canvas(100, 100);
    drawBackground(g, 100, 100, "img:/white", env, 1, 0);
    out.blurEdge = px(g, 0, 0);
    g = canvas(100, 100);
    drawBackground(g, 100, 100, "img:/white", env, 0, 0.9);
    out.dimmed = px(g, 50, 50);
    g = canvas(100, 100);
    drawBackground(g, 100, 100, "img:/missing", env, 0, 0);
    out.missing = px(g, 50, 50);
    g = canvas(64, 36);
    drawVideoBackdrop(g, 64, 36, { source: redBlue, width: 100, height: 100, srcX: 100 }, env, 1, 0, 0);
    out.videoCrop = px(g, 32, 18);

    // Frames on a 1080-line canvas so the sizes are as given (d = 1).
    g = canvas(1920, 1080);
    g.fillStyle = "#00ff00";
    g.fillRect(0, 0, 1920, 1080);
    const picture = document.createElement("canvas");
    [picture.width, picture.height] = [1600, 900];
    const pg = picture.getContext("2d")!;
    pg.fillStyle = "#ff00ff";
    pg.fillRect(0, 0, 1600, 900);
    drawCard(g, 1920, 1080, { frame: "mac", frameTone: "light", background: "none", padding: 0.05 }, picture);
    // The card is centred; its top bar is 34 px over the picture.
    const barTop = Math.round((1080 - 34 - 900 * Math.min((1920 - 108) / 1600, (1080 - 108 - 34) / 900)) / 2);
    out.barMiddle = px(g, 960, barTop + 17);
    out.belowBar = px(g, 960, barTop + 34 + 3);
    g = canvas(1920, 1080);
    g.fillStyle = "#00ff00";
    g.fillRect(0, 0, 1920, 1080);
    drawCard(g, 1920, 1080, { frame: "ring", frameWidth: 1, frameColor: "#ffffff", background: "none", padding: 0.1 }, picture);
    // The ring sits 28 px out from the card: 14 px out is the backdrop, 28 px out the ring.
    const left = (1920 - 1600 * Math.min((1920 - 216) / 1600, (1080 - 216) / 900)) / 2;
    out.ringGap = px(g, Math.round(left - 14), 540);
    out.ring = px(g, Math.round(left - 28), 540);
    return out;
  });
  expect(got.flameTop[0]).toBeGreaterThan(240);
  expect(got.flameTop[1]).toBeLessThan(got.flameBottom[1]);
  expect(got.none).toEqual([0, 255]);
  expect(got.solidCorner[0]).toBeLessThan(got.solidCentre[0] - 3);
  expect(got.coverLeft).toEqual([255, 0, 0, 255]);
  expect(got.coverRight).toEqual([0, 0, 255, 255]);
  for (const c of got.blurEdge.slice(0, 3)) expect(c).toBeGreaterThan(245);
  for (const c of got.dimmed.slice(0, 3)) expect(Math.abs(c - 255 * 0.15)).toBeLessThanOrEqual(1);
  expect(got.missing).toEqual([0x14, 0x14, 0x14, 255]);
  expect(got.videoCrop).toEqual([0, 0, 255, 255]);
  // Light bar: between #efefef and #dcdcdc; the picture right under it.
  for (const c of got.barMiddle.slice(0, 3)) expect(c).toBeGreaterThanOrEqual(0xdc - 2);
  for (const c of got.barMiddle.slice(0, 3)) expect(c).toBeLessThanOrEqual(0xef + 2);
  expect(got.belowBar[0]).toBeGreaterThan(200);
  expect(got.belowBar[1]).toBeLessThan(60);
  expect(got.ringGap).toEqual([0, 255, 0, 255]);
  expect(got.ring.slice(0, 3).every((c) => c > 200)).toBe(true);
});

const PALETTE: [number, number, number][] = [
  [255, 0, 0],
  [0, 0, 255],
  [0, 255, 0],
  [0, 0, 0],
];

async function gifColours(page: Page, bytes: number[], budget: number | undefined, times: number[]) {
  return page.evaluate(
    async ({ bytes, budget, times }) => {
      const media = await window.backdrops.decodeGif(new Uint8Array(bytes).buffer, budget);
      if (!media) return null;
      const g = document.createElement("canvas").getContext("2d", { willReadFrequently: true })!;
      const colours = times.map((t) => {
        const frame = media.frame(t) as ImageBitmap;
        g.clearRect(0, 0, 1, 1);
        g.drawImage(frame, 0, 0, 1, 1, 0, 0, 1, 1);
        const [r, gg, b] = g.getImageData(0, 0, 1, 1).data;
        return r > 128 ? "red" : b > 128 ? "blue" : gg > 128 ? "green" : "black";
      });
      const sizes = times.map((t) => {
        const frame = media.frame(t) as ImageBitmap;
        return `${frame.width}x${frame.height}`;
      });
      return { kind: media.kind, width: media.width, height: media.height, colours, sizes: [...new Set(sizes)] };
    },
    { bytes, budget, times },
  );
}

test("a red and blue GIF shows its frames in time, negative times wrapping", async ({ page }) => {
  await open(page);
  const gif = encodeGif(4, 2, PALETTE, [
    { colour: 0, delay: 10 },
    { colour: 1, delay: 10 },
  ]);
  expect(await gifColours(page, gif, undefined, [0.05, 0.15, 0.25, -0.05])).toEqual({
    kind: "gif",
    width: 4,
    height: 2,
    colours: ["red", "blue", "red", "blue"],
    sizes: ["4x2"],
  });
});

test("a GIF over the pixel budget keeps 240 frames, all scaled by one factor, timing unchanged", async ({ page }) => {
  await open(page);
  // 300 frames of 50 ms: red and blue in turn, frames from 240 on green (never shown).
  const frames = Array.from({ length: 300 }, (_, i) => ({ colour: i >= 240 ? 2 : i % 2, delay: 5 }));
  const gif = encodeGif(16, 8, PALETTE, frames);
  const times = [0.025, 0.075, 11.975, 12.025, -0.025];
  const want = ["red", "blue", "blue", "red", "blue"];
  // 240 × 16 × 8 = 30 720 pixels; a quarter of that halves each side.
  expect(await gifColours(page, gif, 7680, times)).toEqual({ kind: "gif", width: 8, height: 4, colours: want, sizes: ["8x4"] });
  expect(await gifColours(page, gif, undefined, times)).toEqual({
    kind: "gif",
    width: 16,
    height: 8,
    colours: want,
    sizes: ["16x8"],
  });
});
