import { test as base, expect, type Page } from "@playwright/test";
import { expectGolden } from "../render/golden";
import { buildAndServe, type ServedPage } from "../support/serve";
import type { TextOverlaysApi } from "./overlays-entry";

declare global {
  interface Window {
    textOverlays: TextOverlaysApi;
  }
}

const test = base.extend<object, { overlaysPage: ServedPage }>({
  overlaysPage: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "overlays.html");
      try {
        await use(page);
      } finally {
        await page.close();
      }
    },
    { scope: "worker", timeout: 180_000 },
  ],
});

const LOOKS = [
  "title",
  "subtitle",
  "pill",
  "lower",
  "marker",
  "type",
  "big",
  "quote",
  "glitch",
  "wave",
  "outline",
  "caption",
  "neon",
  "gradient",
  "tag",
  "handwrite",
];

async function open(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await page.waitForFunction(() => window.textOverlays !== undefined);
  await page.evaluate(async (looks) => {
    const T = window.textOverlays;
    await T.loadFaces(looks.map(T.fromLook));
  }, LOOKS);
}

const png = (dataUrl: string) => Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");

// Sheets of small cells; each overlay spans 0 to 3 s.
for (const [name, t] of [
  ["text-looks-0.3", 0.3],
  ["text-looks-1.5", 1.5],
  ["text-looks-2.8", 2.8],
] as const)
  test(`the looks at ${t} s of 3 s match their golden`, async ({ page, overlaysPage }) => {
    await open(page, overlaysPage.url);
    const url = await page.evaluate(
      ({ looks, t }) => {
        const T = window.textOverlays;
        return T.sheet(
          looks.map((k) => ({ o: T.fromLook(k), t })),
          4,
          320,
          180,
        );
      },
      { looks: LOOKS, t },
    );
    expectGolden(png(url), name);
  });

test("the entrances half-way match their golden", async ({ page, overlaysPage }) => {
  await open(page, overlaysPage.url);
  const url = await page.evaluate(() => {
    const T = window.textOverlays;
    const keys = [
      "none",
      "fade",
      "rise",
      "drop",
      "slide-left",
      "slide-right",
      "pop",
      "typewriter",
      "letters",
      "words",
      "blur",
      "marker",
      "flip",
      "glitch",
      "wave",
    ];
    return T.sheet(
      keys.map((anim) => ({ o: T.overlay({ anim, text: "Your *text*", size: 0.16, animDur: 1 }), t: 0.5 })),
      4,
      320,
      180,
    );
  });
  expectGolden(png(url), "text-entrances");
});

test("the exits half-way and the motions match their goldens", async ({ page, overlaysPage }) => {
  await open(page, overlaysPage.url);
  const [exits, motions] = await page.evaluate(() => {
    const T = window.textOverlays;
    const exits = T.sheet(
      (["same", "fade", "none"] as const).map((animOut) => ({
        o: T.overlay({ anim: "letters", animOut, text: "Your *text*", size: 0.16, animDur: 1, bg: "#141414" }),
        t: 2.5,
      })),
      3,
      320,
      180,
    );
    const motions = T.sheet(
      (["none", "float", "pulse", "shimmer"] as const).map((idle) => ({
        o: T.overlay({ idle, text: "Your *text*", size: 0.16, color: "#0a84ff", color2: "#bf5af2", gradient: "horizontal" }),
        t: 1.7,
      })),
      4,
      320,
      180,
    );
    return [exits, motions];
  });
  expectGolden(png(exits), "text-exits");
  expectGolden(png(motions), "text-motions");
});

test("the marker band half-way covers the left half of its line and nothing of the right", async ({ page, overlaysPage }) => {
  await open(page, overlaysPage.url);
  const got = await page.evaluate(() => {
    const T = window.textOverlays;
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [640, 360];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    ctx.fillStyle = "#000000";
    ctx.fillRect(0, 0, 640, 360);
    // sweep = easeOutCubic(1.6 p) = 0.5 at p = (1 − 0.5^(1/3)) / 1.6; the letters wait for p 0.25.
    const p = (1 - Math.cbrt(0.5)) / 1.6;
    const o = T.overlay({ ...T.fromLook("marker"), text: "Half way there", animDur: 1 });
    const rect = T.drawTextOverlay(ctx, 640, 360, o, p, T.env)!;
    const px = o.size * 360;
    const [x0, x1] = [rect.x - 0.15 * px, rect.x + rect.w + 0.15 * px];
    const at = (f: number) => [...ctx.getImageData(Math.round(x0 + (x1 - x0) * f), Math.round(rect.y + rect.h / 2), 1, 1).data];
    return { quarter: at(0.25), justBefore: at(0.47), justAfter: at(0.53), threeQuarters: at(0.75) };
  });
  // #ffd60a where the band is, the black ground beyond it.
  for (const v of [got.quarter, got.justBefore]) expect(v.slice(0, 3)).toEqual([255, 214, 10]);
  for (const v of [got.justAfter, got.threeQuarters]) expect(v.slice(0, 3)).toEqual([0, 0, 0]);
});

test("the plate blends by its opacity, and out-of-range values draw as their limits whatever came before", async ({
  page,
  overlaysPage,
}) => {
  await open(page, overlaysPage.url);
  const got = await page.evaluate(() => {
    const T = window.textOverlays;
    const draw = (patch: Parameters<typeof T.overlay>[0], before?: (ctx: CanvasRenderingContext2D) => void) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [480, 270];
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(0, 0, 480, 270);
      before?.(ctx);
      const o = T.overlay({ anim: "fade", bg: "#ff0000", color: "#0000ff", ...patch });
      const rect = T.drawTextOverlay(ctx, 480, 270, o, 1.5, T.env)!;
      const plate = [...ctx.getImageData(Math.round(rect.x + 3), Math.round(rect.y + rect.h / 2), 1, 1).data];
      return { plate, pixels: Array.from(ctx.getImageData(0, 0, 480, 270).data) };
    };
    const same = (a: number[], b: number[]) => a.length === b.length && a.every((v, i) => v === b[i]);
    const half = draw({ bgOpacity: 0.5 });
    const quarter = draw({ bgOpacity: 0.5, opacity: 0.5 });
    const limits = draw({ bgOpacity: 1, weight: 1000, size: 0.1 });
    const beyond = draw({ bgOpacity: 3, weight: 5000, size: 0.1 }, (ctx) => {
      ctx.font = "300 9px monospace";
      ctx.globalAlpha = 1;
    });
    const beyondFresh = draw({ bgOpacity: 3, weight: 5000, size: 0.1 });
    return {
      half: half.plate,
      quarter: quarter.plate,
      full: limits.plate,
      beyondMatches: same(beyond.pixels, limits.pixels),
      freshMatches: same(beyondFresh.pixels, limits.pixels),
    };
  });
  expect(got.half[0]).toBe(255);
  expect(Math.abs(got.half[1] - 128)).toBeLessThanOrEqual(1);
  expect(Math.abs(got.quarter[1] - 191)).toBeLessThanOrEqual(1);
  expect(got.full.slice(0, 3)).toEqual([255, 0, 0]);
  expect(got.beyondMatches).toBe(true);
  expect(got.freshMatches).toBe(true);
});

test("a blurred unit drawn through its layer matches the canvas filter drawn directly", async ({ page, overlaysPage }) => {
  await open(page, overlaysPage.url);
  const got = await page.evaluate(() => {
    const T = window.textOverlays;
    const draw = (withLayer: boolean, size: number, t: number, glow: number) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [960, 540];
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      ctx.fillStyle = "#303a48";
      ctx.fillRect(0, 0, 960, 540);
      const o = T.overlay({ ...T.fromLook("neon"), text: "Blur *in*", size, animDur: 1, rotate: 8, glow });
      T.drawTextOverlay(ctx, 960, 540, o, t, withLayer ? T.env : undefined);
      return ctx.getImageData(0, 0, 960, 540).data;
    };
    // Channel differences over the pixels the direct drawing inked.
    const compare = (size: number, t: number, glow: number) => {
      const [a, b] = [draw(true, size, t, glow), draw(false, size, t, glow)];
      let [sum, max, ink] = [0, 0, 0];
      for (let i = 0; i < a.length; i += 4) {
        if (b[i] === 0x30 && b[i + 1] === 0x3a && b[i + 2] === 0x48 && a[i] === b[i] && a[i + 1] === b[i + 1]) continue;
        ink++;
        for (let c = 0; c < 3; c++) {
          const d = Math.abs(a[i + c] - b[i + c]);
          sum += d;
          max = Math.max(max, d);
        }
      }
      return { mean: sum / (3 * ink), max, ink };
    };
    // Radius about 7 px, blurred at half size; about 60 px, blurred at a tenth of it; with a glow,
    // whose shadow the canvas filter blurs in an order of its own; and a glow eight times softer
    // than the blur (radius 5 px), which only the glyphs and the blur's reach about them go through.
    return {
      narrow: compare(0.09, 0.3, 0),
      wide: compare(0.24, 0.12, 0),
      glow: compare(0.09, 0.3, 0.8),
      about: compare(0.18, 0.5, 0.8),
    };
  });
  for (const c of [got.narrow, got.wide, got.glow, got.about]) expect(c.ink).toBeGreaterThan(10_000);
  expect(got.narrow.max).toBeLessThanOrEqual(8);
  expect(got.narrow.mean).toBeLessThan(1.5);
  expect(got.wide.max).toBeLessThanOrEqual(6);
  expect(got.wide.mean).toBeLessThan(1);
  expect(got.glow.max).toBeLessThanOrEqual(24);
  expect(got.glow.mean).toBeLessThan(6);
  expect(got.about.max).toBeLessThanOrEqual(36);
  expect(got.about.mean).toBeLessThan(4);
});

test("each font key draws with its stand-in, not a fallback", async ({ page, overlaysPage }) => {
  await open(page, overlaysPage.url);
  const got = await page.evaluate(() => {
    const T = window.textOverlays;
    const FIRST: Record<string, [family: string, fallback: string]> = {
      manrope: ['"Manrope"', "sans-serif"],
      nunito: ['"Nunito"', "sans-serif"],
      display: ['"Segoe UI"', "sans-serif"],
      serif: ['"Georgia"', "serif"],
      mono: ['"Cascadia Mono"', "monospace"],
      rounded: ['"Nunito"', "sans-serif"],
      condensed: ['"Bahnschrift Condensed"', "sans-serif"],
    };
    const pixels = (font: string) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [520, 60];
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      ctx.font = font;
      ctx.textBaseline = "middle";
      ctx.fillText("Hamburgefonstiv 0123", 4, 30);
      return ctx.getImageData(0, 0, 520, 60).data.join();
    };
    return T.fontCatalogue.map(({ key }) => {
      const [family, fallback] = FIRST[key];
      const drawn = pixels(T.fontSpec(800, 40, key));
      return { key, standIn: drawn === pixels(`800 40.0px ${family}`), fallback: drawn === pixels(`800 40.0px ${fallback}`) };
    });
  });
  expect(got).toEqual(got.map(({ key }) => ({ key, standIn: true, fallback: false })));
});

test("a wide shadow and glow painted small match the canvas's own", async ({ page, overlaysPage }) => {
  await open(page, overlaysPage.url);
  const got = await page.evaluate(() => {
    const T = window.textOverlays;
    const draw = (painted: boolean, shadow: number, glow: number, moved = false) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [1800, 600];
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(0, 0, 1800, 600);
      ctx.font = T.fontSpec(800, 260, "manrope");
      ctx.textBaseline = "middle";
      if (moved) {
        ctx.translate(900, 300);
        ctx.rotate(0.08);
        ctx.scale(1.09, 1.09);
        ctx.translate(-840, -300);
      }
      const painter = painted ? T.shadowPainter(T.env) : undefined;
      let used = false;
      T.fillGlowText(
        ctx,
        "Ship faster",
        100,
        300,
        "#3050ff",
        0,
        "#000000",
        shadow,
        260,
        "#000000",
        glow,
        "#ff2080",
        painter &&
          ((...a) => {
            const paint = painter(...a);
            used ||= paint !== null;
            return paint;
          }),
      );
      return { data: ctx.getImageData(0, 0, 1800, 600).data, used };
    };
    const compare = (shadow: number, glow: number, moved = false) => {
      const [a, b] = [draw(true, shadow, glow, moved), draw(false, shadow, glow, moved)];
      let [sum, max, n] = [0, 0, 0];
      for (let i = 0; i < a.data.length; i += 4) {
        if (a.data[i] === 255 && b.data[i] === 255 && a.data[i + 1] === 255 && b.data[i + 1] === 255) continue;
        n++;
        for (let c = 0; c < 3; c++) {
          const d = Math.abs(a.data[i + c] - b.data[i + c]);
          sum += d;
          max = Math.max(max, d);
        }
      }
      return { used: a.used, mean: sum / (3 * n), max, n };
    };
    // Drawn upright first, the painted shadows are kept and later laid down moved, turned and
    // grown by 9 % (within one step of the sizes they are kept at).
    return { drop: compare(1, 0), glow: compare(0, 0.8), dropMoved: compare(1, 0, true), glowMoved: compare(0, 0.8, true) };
  });
  for (const c of [got.drop, got.glow, got.dropMoved, got.glowMoved]) {
    expect(c.used).toBe(true);
    expect(c.n).toBeGreaterThan(100_000);
    expect(c.mean).toBeLessThan(3);
    expect(c.max).toBeLessThanOrEqual(16);
  }
});
