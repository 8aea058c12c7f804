import { test as base, expect, type Page } from "@playwright/test";
import { buildAndServe, type ServedPage } from "../support/serve";
import { expectGolden } from "./golden";
import type { PrivacyCase } from "./composeScenes";

const test = base.extend<object, { composePage: ServedPage }>({
  composePage: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "compose.html");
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
  await page.waitForFunction(() => window.compose !== undefined);
}

const png = (dataUrl: string) => Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");

// The pictures differ by a full 255 in every pixel of the rectangle; a frame that shows any of
// them unblurred, anywhere, differs by far more than 2.
test.describe("privacy blurs hide what they cover from every layer", () => {
  const held = { start: 0, end: 5, scale: 2.5, cx: 0.5, cy: 0.5, follow: false };
  const CASES: [string, PrivacyCase][] = [
    ["on the card", {}],
    ["with the recording as the sharp backdrop", { style: { background: "video", bgBlur: 0, bgDim: 0, bgZoom: 1 } }],
    [
      "under a pop-out that keeps its source",
      { pops: [{ id: "p", start: 0, end: 5, x: 0.25, y: 0.25, w: 0.5, h: 0.35, keepSource: true, blur: 0, dim: 0 }] },
    ],
    [
      "under a pop-out whose source melts away",
      { pops: [{ id: "p", start: 0, end: 5, x: 0.25, y: 0.25, w: 0.5, h: 0.35, keepSource: false, blur: 0 }] },
    ],
    ["behind a bubble that barely blurs the screen", { webcam: { enabled: true, screenBlur: 0.05, position: "tl" } }],
    [
      "while the zoom ramps with full motion blur",
      { style: { zoomBlur: 1 }, zooms: [{ id: "z", start: 1.5, end: 4, scale: 2.5, cx: 0.6, cy: 0.4, follow: false }] },
    ],
    ["with no feather", { blur: { feather: 0 } }],
    ["with the widest feather", { blur: { feather: 1 } }],
    [
      "with no feather, its corner zoomed 6 times",
      { blur: { feather: 0 }, zooms: [{ id: "z", ...held, scale: 6, cx: 0.3, cy: 0.3 }] },
    ],
    [
      "cut by the card's edge in a zoomed view",
      { blur: { feather: 0.2 }, zooms: [{ id: "z", ...held, scale: 3, cx: 0.95, cy: 0.5 }] },
    ],
    ["at the weakest strength", { blur: { strength: 0.2 } }],
    ["on a 3D plane", { cams: [{ id: "c", start: 0, end: 4, preset: "orbit", edgeBlur: 0.25, reflection: 0.3 }] }],
    ["under a push zoom", { zooms: [{ id: "z", ...held, mode: "push" }] }],
    [
      "over the whole picture at 4K, zoomed 6 times",
      {
        W: 3840,
        H: 2160,
        picture: [3840, 2160],
        blur: { x: 0, y: 0, w: 1, h: 1 },
        zooms: [{ id: "z", ...held, scale: 6, cx: 0.3, cy: 0.6 }],
      },
    ],
  ];
  for (const [name, c] of CASES)
    test(name, async ({ page, composePage }) => {
      await open(page, composePage.url);
      const got = await page.evaluate((c) => window.compose.privacyProbe(c), c);
      expect(got.ok).toEqual([true, true]);
      expect(got.maxDiff, `worst at ${got.worst.join(", ")}`).toBeLessThanOrEqual(2);
    });

  test("without the blur the two pictures show apart (the probe can see a leak)", async ({ page, composePage }) => {
    await open(page, composePage.url);
    for (const c of [{ blur: null }, { blur: null, style: { background: "video", bgBlur: 0 } }] as PrivacyCase[]) {
      const got = await page.evaluate((c) => window.compose.privacyProbe(c), c);
      expect(got.maxDiff).toBeGreaterThan(200);
    }
  });

  test("without work canvases the region is covered opaque and the frame answers false", async ({ page, composePage }) => {
    await open(page, composePage.url);
    const got = await page.evaluate(() =>
      window.compose.privacyProbe({ noScratch: true, style: { background: "video" }, blur: { feather: 0.5 } }),
    );
    expect(got.ok).toEqual([false, false]);
    expect(got.maxDiff).toBeLessThanOrEqual(2);
    expect(got.centre).toEqual([128, 128, 128, 255]);
  });
});

test("the same reference frame is byte-identical drawn again, after larger frames, and in a fresh page state", async ({
  page,
  composePage,
}) => {
  test.setTimeout(120_000);
  await open(page, composePage.url);
  await page.evaluate(() => window.compose.loadReferenceFaces());
  const got = await page.evaluate(() => window.compose.determinism(960, 540));
  expect(got.ok.every(Boolean)).toBe(true);
  expect(got.again).toBe(true);
  expect(got.fresh).toBe(true);
});

// The still backdrop and the card's shadow are kept as one picture: drawn from it, a frame is the
// frame drawn fresh, and a change of either is painted anew.
for (const [what, style] of [
  ["the shadow", { shadow: 0.2 }],
  ["the backdrop", { background: "#204060" }],
  ["the window frame", { frame: "none" }],
] as const)
  test(`the kept backdrop and shadow equal a fresh draw, and are painted anew when ${what} changes`, async ({
    page,
    composePage,
  }) => {
    await open(page, composePage.url);
    await page.evaluate(() => window.compose.loadReferenceFaces());
    const got = await page.evaluate(([style]) => window.compose.keptBackdropProbe(13, 960, 540, style), [style] as const);
    expect(got.before).toBe(true);
    expect(got.after).toBe(true);
    expect(got.moved).toBeGreaterThan(1000);
  });

// While a zoom moves, the copies of the picture either side of the frame's own are averaged on a
// reduced canvas; the frame must stay close to all of them drawn at full size (a smear laid a few
// pixels off, or its copies averaged with equal weights, is not), and far from a frame without
// the blur.
for (const [t, what] of [
  [4.3, "a zoom easing in"],
  [8.7, "a zoom easing out"],
  [14.8, "a zoom between two points, over a privacy blur and a loupe"],
] as const)
  test(`motion blur while ${what} stays close to every copy drawn at full size`, async ({ page, composePage }) => {
    await open(page, composePage.url);
    await page.evaluate(() => window.compose.loadReferenceFaces());
    const got = await page.evaluate((t) => window.compose.motionBlurProbe(t, 960, 540), t);
    expect(got.exact.mean).toBeLessThan(2.5);
    expect(got.exact.over16).toBeLessThan(0.021);
    expect(got.sharp.over16).toBeGreaterThan(3 * got.exact.over16);
  });

// The reference frames, each showing one thing (see referenceFrames).
for (const t of [1, 6, 13, 26, 35, 46, 53])
  test(`reference frame ${t} s matches its golden`, async ({ page, composePage }) => {
    await open(page, composePage.url);
    await page.evaluate(() => window.compose.loadReferenceFaces());
    expectGolden(png(await page.evaluate((t) => window.compose.referencePng(t, 960, 540), t)), `reference-${t}s`);
  });
