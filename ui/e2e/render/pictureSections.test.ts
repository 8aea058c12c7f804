import { test as base, expect, type Page } from "@playwright/test";
import { expectGolden } from "./golden";
import { buildAndServe, type ServedPage } from "../support/serve";
import type {} from "./pictureSections-entry";

const test = base.extend<object, { picturesPage: ServedPage }>({
  picturesPage: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "pictureSections.html");
      try {
        await use(page);
      } finally {
        await page.close();
      }
    },
    { scope: "worker", timeout: 180_000 },
  ],
});

async function open(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await page.waitForFunction(() => window.pictureSections !== undefined);
  await page.evaluate(() => window.pictureSections.prepare());
}

const png = (dataUrl: string) => Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");

for (const name of [
  "picture-templates-1",
  "picture-templates-2",
  "picture-templates-3",
  "picture-timed",
  "picture-variants",
  "picture-portrait",
])
  test(`the ${name} sheet matches its golden`, async ({ page, picturesPage }) => {
    await open(page, picturesPage.url);
    expectGolden(png(await page.evaluate((n) => window.pictureSections.sheets[n](), name)), name);
  });

// A colour-emoji face that is only measured, not drawn, would pass every width check.
test("emoji draw in colour: bento tiles, and chat text through its fallback face", async ({ page, picturesPage }) => {
  await open(page, picturesPage.url);
  const got = await page.evaluate(() => {
    const P = window.pictureSections;
    const coloured = (font: string, text: string) => {
      const c = document.createElement("canvas");
      [c.width, c.height] = [120, 80];
      const g = c.getContext("2d", { willReadFrequently: true })!;
      g.font = font;
      g.textBaseline = "middle";
      g.fillStyle = "#000000";
      g.fillText(text, 10, 40);
      const d = g.getImageData(0, 0, 120, 80).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4)
        if (d[i + 3] > 200 && Math.max(d[i], d[i + 1], d[i + 2]) - Math.min(d[i], d[i + 1], d[i + 2]) > 80) n++;
      return n;
    };
    return {
      bento: coloured(P.emojiFont(48), "🎯"),
      chat: coloured(P.withEmoji(P.sectionFont(500, 48, "manrope")), "🔥"),
    };
  });
  expect(got.bento).toBeGreaterThan(300);
  expect(got.chat).toBeGreaterThan(300);
});

test("before/after: the divider is a white column where the sweep puts it, the pictures either side", async ({
  page,
  picturesPage,
}) => {
  await open(page, picturesPage.url);
  const got = await page.evaluate(() => {
    const P = window.pictureSections;
    const [W, H] = [1280, 720];
    const c = document.createElement("canvas");
    [c.width, c.height] = [W, H];
    const g = c.getContext("2d", { willReadFrequently: true })!;
    // Heads off, so the column at mid-height is the divider's bar alone (the handle sits at mid-height).
    const s = P.section("beforeafter", { heads: ["", ""], mediaShadow: 0 });
    const at = (local: number) => {
      P.drawCard(g, W, H, s, local);
      const share = P.dividerShare(s.duration, local);
      const x = Math.round(0.1 * W + 0.8 * W * share);
      const y = Math.round(0.1 * H + 0.05 * 0.8 * H + 10);
      const px = (dx: number) => [...g.getImageData(x + dx, y, 1, 1).data];
      return { share, bar: px(0), left: px(-20), right: px(20) };
    };
    return [at(1.5), at(3.45)];
  });
  for (const { share, bar, left, right } of got) {
    expect(share).toBeGreaterThan(0.2);
    expect(bar.slice(0, 3).every((v) => v > 240)).toBe(true);
    // Left of it the blue "before", right of it the warm "after".
    expect(left[2]).toBeGreaterThan(left[0]);
    expect(right[0]).toBeGreaterThan(right[2]);
  }
  expect(got[1].share).toBeCloseTo(0.5, 6);
});

test("greyed logos are grey pixels; in cover they keep their colour", async ({ page, picturesPage }) => {
  await open(page, picturesPage.url);
  const got = await page.evaluate(() => {
    const P = window.pictureSections;
    const [W, H] = [960, 540];
    const chroma = (mediaFit: "cover" | "contain") => {
      const c = document.createElement("canvas");
      [c.width, c.height] = [W, H];
      const g = c.getContext("2d", { willReadFrequently: true })!;
      // One logo alone: its disc (hue 10, a strong red) lies left of the cell's centre.
      P.drawCard(
        g,
        W,
        H,
        P.section("logos", {
          items: [],
          title: "",
          media: [{ file: "logo1.png", kind: "image", caption: "" }],
          mediaFit,
          motion: false,
        }),
        3,
      );
      const cellW = Math.min(0.8 * W, 0.24 * W);
      const [fw, fh] = [0.78 * cellW, 0.62 * 0.2 * H];
      const s = Math.min(fw / 240, fh / 100);
      const [x, y] = [Math.round(W / 2 - (240 * s) / 2 + 50 * s), Math.round(H / 2 - (100 * s) / 2 + 50 * s)];
      const d = g.getImageData(x, y, 1, 1).data;
      return Math.max(d[0], d[1], d[2]) - Math.min(d[0], d[1], d[2]);
    };
    return { cover: chroma("cover"), contain: chroma("contain") };
  });
  expect(got.cover).toBeGreaterThan(120);
  expect(got.contain).toBeLessThan(6);
});

// Prints and film frames draw image files from copies resampled once at the drawn size; a video
// item's frame is drawn as it comes. The copies must look like the direct draw, and a frame drawn
// cold must equal the same frame drawn after copies of other sizes exist.
test("pictures drawn from resampled copies match direct draws, cold or after other sizes", async ({ page, picturesPage }) => {
  await page.goto(picturesPage.url);
  await page.waitForFunction(() => window.pictureSections !== undefined);
  await page.evaluate(() => window.pictureSections.prepare(4, true));
  const got = await page.evaluate(() => {
    const P = window.pictureSections;
    const [W, H] = [1920, 1080];
    const c = document.createElement("canvas");
    [c.width, c.height] = [W, H];
    const g = c.getContext("2d", { willReadFrequently: true })!;
    const pixels = (key: string, t: number, patch: Record<string, unknown> = {}, kind: "image" | "video" = "image") => {
      const s = P.section(key, patch);
      g.clearRect(0, 0, W, H);
      P.drawCard(g, W, H, { ...s, media: s.media.map((m) => ({ ...m, kind })) }, t);
      return g.getImageData(0, 0, W, H).data;
    };
    const moments: [string, number][] = [
      ["polaroid", 1.4],
      ["polaroid", 4.4],
      ["filmstrip", 5.4],
      ["image", 3.4],
      ["gallery", 4.4],
      ["bento", 5.4],
      ["beforeafter", 4.4],
      ["device", 4.4],
      ["hero", 4.4],
      ["split", 4.4],
    ];
    return moments.map(([key, t]) => {
      const cold = pixels(key, t);
      pixels(key, t, { mediaSize: 0.5 });
      pixels(key, 0.5);
      const warm = pixels(key, t);
      const direct = pixels(key, t, {}, "video");
      let [changed, far, sum] = [0, 0, 0];
      for (let i = 0; i < cold.length; i++) {
        if (cold[i] !== warm[i]) changed++;
        const d = Math.abs(cold[i] - direct[i]);
        if (d > 32) far++;
        sum += d;
      }
      return { key, changed, farShare: far / cold.length, mean: sum / cold.length };
    });
  });
  for (const r of got) {
    expect(r.changed, r.key).toBe(0);
    // Resampling twice moves a few levels and softens sharp edges inside the picture by a pixel;
    // a copy cut or placed wrongly moves whole areas.
    expect(r.farShare, r.key).toBeLessThan(0.001);
    expect(r.mean, r.key).toBeLessThan(0.25);
  }
});
