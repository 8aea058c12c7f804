import { expect, test, type Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import { encodeGif } from "../support/gif";
import { expectGolden } from "./golden";
import type * as FrameEffectScenes from "./frameEffectScenes";

declare global {
  interface Window {
    frameEffectScenes: typeof FrameEffectScenes;
  }
}

let script: string;
const fontsDir = join(import.meta.dirname, "..", "..", "node_modules", "@fontsource");
const dataUrl = (file: string, type = "woff2") => `data:font/${type};base64,${readFileSync(file).toString("base64")}`;
const manrope = (weight: number) => dataUrl(join(fontsDir, "manrope", "files", `manrope-latin-${weight}-normal.woff2`));
// The scenes' emoji all lie in one subset of the bundled colour-emoji face.
const emojiRanges = JSON.parse(readFileSync(join(fontsDir, "noto-color-emoji", "unicode.json"), "utf8")) as Record<
  string,
  string
>;
const emoji = {
  // The woff file: Chromium's canvas draws its glyphs (the woff2 one's draw nothing).
  url: dataUrl(join(fontsDir, "noto-color-emoji", "files", "noto-color-emoji-9-400-normal.woff"), "woff"),
  unicodeRange: emojiRanges["[9]"],
};
// Red, blue and green frames of 0.1 s each.
const gif = encodeGif(
  4,
  2,
  [
    [255, 0, 0],
    [0, 0, 255],
    [0, 255, 0],
    [0, 0, 0],
  ],
  [
    { colour: 0, delay: 10 },
    { colour: 1, delay: 10 },
    { colour: 2, delay: 10 },
  ],
);

test.beforeAll(async () => {
  script = await bundleModule(join(import.meta.dirname, "frameEffectScenes.ts"), "frameEffectScenes");
});

// A page at a local address: a secure context, as the studio's is, so the GIF decoder exists.
async function open(page: Page): Promise<void> {
  await page.route("http://localhost:9/", (route) =>
    route.fulfill({ contentType: "text/html", body: "<!doctype html><html><body style='margin:0'></body></html>" }),
  );
  await page.goto("http://localhost:9/");
  await page.addScriptTag({ content: script });
  await page.evaluate(({ fonts, emoji, gif }) => window.frameEffectScenes.prepare(fonts, emoji, gif), {
    fonts: { 600: manrope(600), 700: manrope(700), 800: manrope(800) },
    emoji,
    gif,
  });
}

const png = (url: string) => Buffer.from(url.slice(url.indexOf(",") + 1), "base64");

const KINDS = [
  "sticker",
  "confetti",
  "lowerthird",
  "steps",
  "vignette",
  "letterbox",
  "leak",
  "grade",
  "grain",
  "shake",
  "glitch",
  "split",
];
const PHASES = ["entrance", "hold", "exit"];

for (const kind of KINDS)
  test(`${kind}: its variants at entrance, hold and exit match their goldens`, async ({ page }) => {
    await open(page);
    for (const phase of PHASES) {
      const url = await page.evaluate(
        ({ kind, phase }) => {
          const s = window.frameEffectScenes;
          const canvas = document.createElement("canvas");
          [canvas.width, canvas.height] = s.sheetSize(kind);
          s.sheetScene(canvas.getContext("2d")!, kind, phase);
          return canvas.toDataURL("image/png");
        },
        { kind, phase },
      );
      expectGolden(png(url), `frame-${kind}-${phase}`);
    }
  });

test("letterbox bars end in a faint line on rows d − 1 and H − d", async ({ page }) => {
  await open(page);
  const rows = await page.evaluate(() => {
    const s = window.frameEffectScenes;
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [640, 360];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    // Size 0.5 at full weight: bars of 360 × 0.5 × 0.4 = 72 rows.
    const bars = { ...s.sheets.letterbox[0][0], size: 0.5 };
    s.drawFrame(ctx, 640, 360, [bars], 1.5);
    // Left of the card, on the plain backdrop.
    return Object.fromEntries([70, 71, 72, 287, 288, 289].map((y) => [y, ctx.getImageData(10, y, 1, 1).data[0]]));
  });
  const faint = Math.round(255 * 0.08);
  expect(rows).toEqual({ 70: 0, 71: faint, 72: 0x3a, 287: 0x3a, 288: faint, 289: 0 });
});

test("a glitch at its very start leaves the frame as it is; in its middle it tears it", async ({ page }) => {
  await open(page);
  const same = await page.evaluate(() => {
    const s = window.frameEffectScenes;
    const read = (t: number, withGlitch: boolean) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [640, 360];
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      s.drawFrame(ctx, 640, 360, withGlitch ? [{ ...s.sheets.glitch[1][0], start: 1, end: 1.5 }] : [], t);
      return ctx.getImageData(0, 0, 640, 360).data.join();
    };
    return { start: read(1, true) === read(1, false), middle: read(1.25, true) === read(1.25, false) };
  });
  expect(same).toEqual({ start: true, middle: false });
});

test("a grade under a shake's transform equals the grade at the identity", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => {
    const s = window.frameEffectScenes;
    const read = (atIdentity: boolean) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [640, 360];
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      s.gradeUnderShake(ctx, atIdentity);
      return Array.from(ctx.getImageData(0, 0, 640, 360).data);
    };
    const [under, identity] = [read(false), read(true)];
    let differ = 0;
    for (let i = 0; i < under.length; i++) if (Math.abs(under[i] - identity[i]) > 1) differ++;
    // The noir look darkens the backdrop (#3a3f4b) along the top row: the grade was drawn.
    return { differ, top: Math.max(...identity.slice(0, 4 * 640).filter((_, i) => i % 4 < 3)) };
  });
  expect(got.differ).toBe(0);
  expect(got.top).toBeLessThan(0x3a);
});

test("a grade runs its colour functions as fewer matrix passes where the picture stays the same", async ({ page }) => {
  await open(page);
  const looks = await page.evaluate(() => window.frameEffectScenes.gradeFilterProbe());
  // Every look folds into fewer passes (noir's brightness after its clamping contrast stays apart).
  expect(looks.map((l) => [l.key, l.fewer])).toEqual([
    ["warm", true],
    ["cool", true],
    ["mono", true],
    ["faded", true],
    ["vivid", true],
    ["noir", true],
  ]);
  // The chain rounds to whole levels after each pass, the matrix once: two levels apart at most.
  for (const l of looks) expect(l.difference, l.key).toBeLessThanOrEqual(2);
});

test("a many-stop radial fill drawn in two-stop stretches matches the one gradient", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => window.frameEffectScenes.radialDiscProbe());
  expect(got.stretches).toBeLessThanOrEqual(1);
  expect(got.shifted).toBeLessThanOrEqual(1);
});

test("a tile laid tile by tile on whole pixels matches the pattern fill", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => window.frameEffectScenes.repeatProbe());
  // A tile out of place shows as noise against noise; the alpha, applied at another stage, as a level.
  for (const most of got) expect(most).toBeLessThanOrEqual(1);
});

test("a GIF sticker restarts at the effect's start, whatever the GIF's own length", async ({ page }) => {
  await open(page);
  const colours = await page.evaluate(() => {
    const s = window.frameEffectScenes;
    const centre = (start: number, t: number) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [640, 360];
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      s.gifScene(ctx, start, t);
      const [r, g, b] = ctx.getImageData(320, 180, 1, 1).data;
      return r > 200 ? "red" : b > 200 ? "blue" : g > 200 ? "green" : `${r},${g},${b}`;
    };
    return [centre(2.3, 2.33), centre(2.3, 2.45), centre(2.3, 2.55), centre(0, 2.33)];
  });
  // 2.33 s from the GIF's own start would be its third frame.
  expect(colours).toEqual(["red", "blue", "green", "green"]);
});

test("an emoji sticker draws the bundled colour emoji", async ({ page }) => {
  await open(page);
  const changed = await page.evaluate(() => {
    const s = window.frameEffectScenes;
    const read = (emoji: boolean) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [640, 360];
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      if (emoji) s.emojiScene(ctx);
      else s.drawFrame(ctx, 640, 360, [], 1.5);
      return ctx.getImageData(220, 80, 200, 200).data;
    };
    const [plain, drawn] = [read(false), read(true)];
    let n = 0;
    for (let i = 0; i < plain.length; i += 4) if (Math.abs(plain[i] - drawn[i]) + Math.abs(plain[i + 2] - drawn[i + 2]) > 60) n++;
    return n;
  });
  // A thumb 180 px tall covers several thousand pixels.
  expect(changed).toBeGreaterThan(3000);
});
