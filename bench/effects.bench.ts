import { test } from "@playwright/test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type * as EffectScenes from "../ui/e2e/render/effectScenes";
import { frameEffectFigures } from "./effects-frame";
import type * as LensScenes from "../ui/e2e/render/lensScenes";
import { measureFloors, FLOOR_FILTER } from "./effects-floors";
import { LENS_KINDS, lensTarget } from "./effects-lenses";

declare global {
  interface Window {
    effectScenes: typeof EffectScenes;
    lensScenes: typeof LensScenes;
  }
}

interface KindFigures {
  kind: string;
  frameMs: number[];
  /** Shadow pictures made, and the frames that made them. */
  shadows: number;
  madeOn: number[];
}

const KINDS = [
  "callout",
  "tooltip",
  "arrow",
  "trace",
  "shine",
  "underline",
  "selection",
  "check",
  "badge",
  "flash",
  "counter",
  "keys",
  ...LENS_KINDS,
];
const FRAMES = 120;

const percentile = (v: number[], p: number) =>
  [...v].sort((a, b) => a - b)[
    Math.min(v.length - 1, Math.floor(v.length * p))
  ];

test("region effects: 120 frames of each kind at 1920x1080", async ({
  page,
}) => {
  // The page's bundler is an ES module; this file loads as CommonJS outside the page's package.
  const { bundleModule } = await import("../ui/e2e/support/bundle");
  const script = await bundleModule(
    join(__dirname, "..", "ui", "e2e", "render", "effectScenes.ts"),
    "effectScenes",
  );
  const font = (weight: number) =>
    `data:font/woff2;base64,${readFileSync(join(__dirname, "..", "ui", "node_modules", "@fontsource", "manrope", "files", `manrope-latin-${weight}-normal.woff2`)).toString("base64")}`;
  const lensScript = await bundleModule(
    join(__dirname, "..", "ui", "e2e", "render", "lensScenes.ts"),
    "lensScenes",
  );
  await page.setContent("<!doctype html><body></body>");
  await page.addScriptTag({ content: script });
  await page.addScriptTag({ content: lensScript });
  await page.evaluate((fonts) => window.effectScenes.prepare(fonts), {
    600: font(600),
    700: font(700),
    800: font(800),
  });
  const figures = await page.evaluate(
    ({ kinds, frames, lensKinds }) => {
      const s = window.effectScenes;
      const sheetOf = (kind: string) =>
        (lensKinds.includes(kind) ? window.lensScenes : s).sheets[kind];
      const [W, H] = [1920, 1080];
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [W, H];
      const ctx = canvas.getContext("2d")!;
      const f = s.effectFixture(W, H);
      const picture = s.fixtureSource();
      let made = 0;
      const env = {
        ...s.env,
        canvas: (w: number, h: number) => (made++, s.env.canvas(w, h)),
      };
      return kinds.map((kind) => {
        const effect = sheetOf(kind)[0];
        env.cache(s.SHADOW_CACHE).clear();
        made = 0;
        const frameMs: number[] = [];
        const madeOn: number[] = [];
        let shadowsBefore = 0;
        for (let i = 0; i < frames; i++) {
          const t =
            effect.start + ((i + 0.5) * (effect.end - effect.start)) / frames;
          s.drawFixtureCard(ctx, f, picture);
          ctx.getImageData(0, 0, 1, 1);
          const t0 = performance.now();
          s.inCard(ctx, f, () =>
            s.drawRegionEffect(
              ctx,
              [effect],
              f.geometry,
              f.track,
              t,
              picture,
              env,
            ),
          );
          ctx.getImageData(0, 0, 1, 1);
          frameMs.push(performance.now() - t0);
          if (made !== shadowsBefore) madeOn.push(i);
          shadowsBefore = made;
        }
        return { kind, frameMs, shadows: made, madeOn };
      });
    },
    { kinds: KINDS, frames: FRAMES, lensKinds: LENS_KINDS },
  );
  const floors = await measureFloors(page, FRAMES);
  const lines = (figures as KindFigures[]).map((k) => {
    const lens = LENS_KINDS.includes(k.kind)
      ? lensTarget(k.kind, floors)
      : null;
    const target = lens ? lens.ms : k.kind === "shine" ? 10 : 3;
    const p50 = percentile(k.frameMs, 0.5);
    // A lifted card that grows needs one shadow picture per 16-pixel size step, each made once.
    const ok =
      p50 <= target && (lens ? k.shadows <= 16 : k.madeOn.length <= 1)
        ? "ok"
        : "MISSED";
    const made =
      k.shadows === 0 ? "none" : `${k.shadows} on frame ${k.madeOn.join(", ")}`;
    return `${k.kind.padEnd(10)} p50 ${p50.toFixed(2).padStart(5)} ms  p95 ${percentile(k.frameMs, 0.95).toFixed(2).padStart(5)} ms   shadow pictures made: ${made.padEnd(12)} target: p50 <= ${lens ? `${lens.label} = ${target.toFixed(2)}` : target} ms, ${lens ? "pictures once per card size" : "pictures on the first drawn frame only"}  ${ok}`;
  });
  console.log(
    [
      `region effects, ${FRAMES} frames each at 1920x1080, each frame flushed by a 1x1 getImageData`,
      `floors: F (full-frame draw under ${FLOOR_FILTER}) p50 ${floors.F.toFixed(2)} ms, G (full-frame linear gradient fill) p50 ${floors.G.toFixed(2)} ms`,
      ...lines,
    ].join("\n"),
  );
});

test("frame and camera effects: 120 frames of each kind at 1920x1080", async ({
  page,
}) => {
  console.log(await frameEffectFigures(page, FRAMES));
});
