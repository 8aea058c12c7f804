import { expect, test, type Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import { expectGolden } from "./golden";
import type * as SectionScenes from "./sectionScenes";

declare global {
  interface Window {
    sectionScenes: typeof SectionScenes;
  }
}

let script: string;
const fontUrl = (weight: number) =>
  `data:font/woff2;base64,${readFileSync(join(import.meta.dirname, "..", "..", "node_modules", "@fontsource", "manrope", "files", `manrope-latin-${weight}-normal.woff2`)).toString("base64")}`;

test.beforeAll(async () => {
  script = await bundleModule(join(import.meta.dirname, "sectionScenes.ts"), "sectionScenes");
});

async function open(page: Page): Promise<void> {
  await page.setContent("<!doctype html><html><body style='margin:0'></body></html>");
  await page.addScriptTag({ content: script });
  const fonts = Object.fromEntries([500, 600, 700, 800].map((w) => [String(w), fontUrl(w)]));
  await page.evaluate((f) => window.sectionScenes.prepare(f), fonts);
}

async function sheet(page: Page, name: string, width: number, height: number): Promise<Buffer> {
  const dataUrl = await page.evaluate(
    ({ name, width, height }) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [width, height];
      window.sectionScenes.scenes[name](canvas.getContext("2d")!, width, height);
      return canvas.toDataURL("image/png");
    },
    { name, width, height },
  );
  return Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");
}

const SHEETS: [name: string, width: number, height: number][] = [
  ["section-primitives", 1280, 736],
  ["section-themes", 1280, 368],
  ["section-backgrounds", 960, 368],
  ["section-patterns", 1280, 368],
  ["section-decorations", 1280, 368],
  ["section-transitions", 1280, 552],
  ["section-frames", 960, 368],
  ["section-logos", 960, 368],
];

for (const [name, width, height] of SHEETS)
  test(`the ${name} sheet matches its golden`, async ({ page }) => {
    await open(page);
    expectGolden(await sheet(page, name, width, height), name);
  });

// A card on a 1080-line frame casts a shadow as wide as the frame: painted small and kept, then laid
// down on later frames wherever the card has moved to.
test("a card's wide shadow, painted and kept, matches the canvas's own", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => {
    const { drawCardPlate, env, setSectionState, initialSectionState, light } = window.sectionScenes;
    const draw = (painted: boolean, dx: number, dy: number) => {
      const c = document.createElement("canvas");
      [c.width, c.height] = [1920, 1080];
      const g = c.getContext("2d", { willReadFrequently: true })!;
      g.fillStyle = "#ffffff";
      g.fillRect(0, 0, 1920, 1080);
      setSectionState({ ...initialSectionState(), R: 1080, env: painted ? env : null });
      drawCardPlate(g, 115 + dx, 55 + dy, 1690, 970, 32, "solid", "#2c2c2e", light, 0.6);
      setSectionState(initialSectionState());
      return g.getImageData(0, 0, 1920, 1080).data;
    };
    const compare = (dx: number, dy: number) => {
      const [a, b] = [draw(true, dx, dy), draw(false, dx, dy)];
      let [sum, max, n, differing] = [0, 0, 0, 0];
      for (let i = 0; i < a.length; i += 4) {
        if (a[i] === 255 && b[i] === 255 && a[i + 2] === 255 && b[i + 2] === 255) continue;
        n++;
        if (a[i] !== b[i]) differing++;
        for (let k = 0; k < 3; k++) {
          const d = Math.abs(a[i + k] - b[i + k]);
          sum += d;
          max = Math.max(max, d);
        }
      }
      return { mean: sum / (3 * n), max, n, differing };
    };
    return [compare(0, 0), compare(0.4, 12.3)];
  });
  for (const c of got) {
    expect(c.n).toBeGreaterThan(1_000_000);
    // Painted, not the canvas's own: the two differ by a level here and there.
    expect(c.differing).toBeGreaterThan(10_000);
    expect(c.mean).toBeLessThan(1);
    expect(c.max).toBeLessThanOrEqual(6);
  }
});

// The frost of a 1080-line recording blurs a copy an eighth of its size: it must look like the
// recording blurred directly, thin lines of small text and all.
test("a recording frosted on a small copy looks like the blur drawn directly", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => {
    const { drawSection, section, env, fixturePicture } = window.sectionScenes;
    const [W, H] = [1920, 1080];
    const recording = () => {
      const c = document.createElement("canvas");
      [c.width, c.height] = [W, H];
      const g = c.getContext("2d", { willReadFrequently: true })!;
      g.drawImage(fixturePicture(W, H), 0, 0);
      g.fillStyle = "#111111";
      g.font = "13px sans-serif";
      for (let k = 0; k < 50; k++)
        g.fillText("File  Edit  View  Window  Help  the quick brown fox 0123456789", 560, 400 + 13 * k);
      return g;
    };
    const frost = (bgBlur: number) =>
      section({ bg: "video", mode: "overlay", bgBlur, bgDim: 0, card: false, title: "", subtitle: "", frame: "none" });
    const fast = recording();
    drawSection(fast, W, H, frost(0.25), 2, { key: "ember", blur: 0, dim: 0 }, env, 2);
    // The same recording blurred at full size, then the section with no frost of its own.
    const direct = recording();
    const copy = document.createElement("canvas");
    [copy.width, copy.height] = [W, H];
    copy.getContext("2d")!.drawImage(direct.canvas, 0, 0);
    const r = 0.25 * 0.04 * H;
    direct.filter = `blur(${r}px)`;
    direct.drawImage(copy, -2 * r, -2 * r, W + 4 * r, H + 4 * r);
    direct.filter = "none";
    drawSection(direct, W, H, frost(0), 2, { key: "ember", blur: 0, dim: 0 }, env, 2);
    const [a, b] = [fast.getImageData(0, 0, W, H).data, direct.getImageData(0, 0, W, H).data];
    let [sum, max] = [0, 0];
    for (let i = 0; i < a.length; i += 4)
      for (let k = 0; k < 3; k++) {
        const d = Math.abs(a[i + k] - b[i + k]);
        sum += d;
        max = Math.max(max, d);
      }
    return { mean: sum / (3 * W * H), max };
  });
  expect(got.mean).toBeLessThan(1.5);
  expect(got.max).toBeLessThanOrEqual(16);
});

// Probes: each draws on small canvases and compares or reads pixels back.
test("section pixels", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => {
    const { drawSection, drawAnimatedLine, section, env, setSectionState, initialSectionState, sectionFont } =
      window.sectionScenes;
    const PROJECT = { key: "ember", blur: 0, dim: 0 };
    const canvas = (fill = "") => {
      const c = document.createElement("canvas");
      [c.width, c.height] = [320, 180];
      const g = c.getContext("2d", { willReadFrequently: true })!;
      if (fill) {
        g.fillStyle = fill;
        g.fillRect(0, 0, 320, 180);
      }
      return g;
    };
    const pixels = (g: CanvasRenderingContext2D) => g.getImageData(0, 0, 320, 180).data;
    const differing = (a: CanvasRenderingContext2D, b: CanvasRenderingContext2D, tolerance = 0) => {
      const [x, y] = [pixels(a), pixels(b)];
      let n = 0;
      for (let i = 0; i < x.length; i += 4) if ([0, 1, 2, 3].some((k) => Math.abs(x[i + k] - y[i + k]) > tolerance)) n++;
      return n;
    };
    const px = (g: CanvasRenderingContext2D, x: number, y: number) => [...g.getImageData(x, y, 1, 1).data];
    const out: Record<string, unknown> = {};

    // A between section with a video background cannot show the recording: the canvas under it does not matter.
    const between = section({ bg: "video", bgBlur: 0.3, bgDim: 0.4 });
    const [red, blue] = [canvas("#ff0000"), canvas("#0000ff")];
    drawSection(red, 320, 180, between, 1, PROJECT, env, 2);
    drawSection(blue, 320, 180, between, 1, PROJECT, env, 2);
    out.betweenDiffer = differing(red, blue);
    const themed = canvas();
    drawSection(themed, 320, 180, section({ bg: "theme" }), 1, PROJECT, env, 2);
    out.betweenVsTheme = differing(red, themed);

    // Values the canvas would ignore (keeping what came before) are held in range first.
    const extreme = section({
      cardOpacity: 3,
      card: true,
      cardStyle: "solid",
      bgTintAmount: 7,
      decoAmount: 9,
      deco: "confetti",
      textScale: 9,
    });
    const fresh = canvas();
    drawSection(fresh, 320, 180, extreme, 1, PROJECT, env, 2);
    const used = canvas();
    used.font = "900 80px serif";
    used.fillStyle = "#00ff00";
    used.strokeStyle = "#00ff00";
    drawSection(used, 320, 180, extreme, 1, PROJECT, env, 2);
    out.extremeDiffer = differing(fresh, used);

    // Half way through a wipe out the content is gone on the left and still there on the right.
    const wiped = canvas();
    const half = (1 - Math.cbrt(0.5)) * 0.5;
    drawSection(
      wiped,
      320,
      180,
      section({
        transOut: "wipe",
        card: true,
        cardStyle: "solid",
        cardColor: "#ff0000",
        cardOpacity: 1,
        title: "",
        subtitle: "",
        motion: false,
      }),
      3 - half,
      PROJECT,
      env,
      2,
    );
    out.wipeLeft = px(wiped, 120, 40);
    out.wipeRight = px(wiped, 200, 40);

    // Section A then B draws as B alone.
    const ab = canvas();
    drawSection(
      ab,
      320,
      180,
      section({ textShadow: true, titleStyle: "gradient", theme: "sunset", bg: "#ffffff", deco: "blobs" }),
      1,
      PROJECT,
      env,
      2,
    );
    drawSection(ab, 320, 180, section({ theme: "mono", accent: "", titleStyle: "solid" }), 1, PROJECT, env, 2);
    const b = canvas();
    drawSection(b, 320, 180, section({ theme: "mono", accent: "", titleStyle: "solid" }), 1, PROJECT, env, 2);
    out.aThenB = differing(ab, b);

    // A blurred line through its layer looks like the line blurred directly.
    const line = (g: CanvasRenderingContext2D, layered: boolean) => {
      setSectionState({ ...initialSectionState(), env: layered ? env : null });
      g.font = sectionFont(800, 40, "manrope");
      g.textBaseline = "middle";
      drawAnimatedLine(g, "Blurred", 160, 90, 40, "#ffffff", "center", "blur", 0.3, 0.6);
      setSectionState(initialSectionState());
    };
    const [layered, direct] = [canvas("#1c1c1e"), canvas("#1c1c1e")];
    line(layered, true);
    line(direct, false);
    out.blurDiffer = differing(layered, direct, 12);
    out.blurInk = differing(layered, canvas("#1c1c1e"), 12);
    return out;
  });
  expect(got.betweenDiffer).toBe(0);
  expect(got.betweenVsTheme).toBe(0);
  expect(got.extremeDiffer).toBe(0);
  expect(got.wipeRight).toEqual([255, 0, 0, 255]);
  expect((got.wipeLeft as number[])[0]).toBeLessThan(100);
  expect(got.aThenB).toBe(0);
  expect(got.blurInk).toBeGreaterThan(1000);
  expect(got.blurDiffer as number).toBeLessThan(0.02 * (got.blurInk as number));
});

test("a wide frost drawn from a smaller copy looks like the blur drawn directly", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => {
    const { frostBehind, fixturePicture, env, setSectionState, initialSectionState } = window.sectionScenes;
    const [W, H] = [1280, 720];
    const plate = { x: 100, y: 80, w: 1080, h: 560, r: 24 };
    const canvas = () => {
      const c = document.createElement("canvas");
      [c.width, c.height] = [W, H];
      const g = c.getContext("2d", { willReadFrequently: true })!;
      g.drawImage(fixturePicture(W, H), 0, 0);
      return g;
    };
    const fast = canvas();
    setSectionState({ ...initialSectionState(), env });
    frostBehind(fast, plate.x, plate.y, plate.w, plate.h, plate.r);
    setSectionState(initialSectionState());
    // The same frost drawn the plain way: the grown region copied and blurred at full size.
    const direct = canvas();
    const region = { x: 76, y: 56, w: 1128, h: 608 };
    const copy = document.createElement("canvas");
    [copy.width, copy.height] = [region.w, region.h];
    copy.getContext("2d")!.drawImage(direct.canvas, region.x, region.y, region.w, region.h, 0, 0, region.w, region.h);
    direct.save();
    direct.beginPath();
    direct.roundRect(plate.x, plate.y, plate.w, plate.h, plate.r);
    direct.clip();
    direct.filter = `blur(${(0.035 * region.h).toFixed(1)}px) saturate(1.25)`;
    direct.drawImage(copy, region.x, region.y);
    direct.restore();
    const [a, b] = [fast.getImageData(0, 0, W, H).data, direct.getImageData(0, 0, W, H).data];
    const untouched = canvas().getImageData(0, 0, W, H).data;
    let [differ, changed] = [0, 0];
    for (let i = 0; i < a.length; i += 4) {
      if ([0, 1, 2].some((k) => Math.abs(a[i + k] - b[i + k]) > 16)) differ++;
      if ([0, 1, 2].some((k) => Math.abs(a[i + k] - untouched[i + k]) > 16)) changed++;
    }
    return { differ, changed, pixels: W * H };
  });
  expect(got.changed).toBeGreaterThan(0.05 * got.pixels);
  expect(got.differ).toBeLessThan(0.02 * got.pixels);
});
