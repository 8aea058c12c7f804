import type { Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type * as FrameEffectScenes from "../ui/e2e/render/frameEffectScenes";
import { FLOOR_FILTER, measureFloors, type Floors } from "./effects-floors";

declare global {
  interface Window {
    frameEffectScenes: typeof FrameEffectScenes;
  }
}

/** The frame kinds, then the camera kinds as the compositor applies them. */
export const FRAME_KINDS = [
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

/** p50 targets in ms: the full-frame looks beside the run's floors, the rest 5 ms. */
export function frameTarget(
  kind: string,
  f: Floors,
): { ms: number; label: string } {
  if (kind === "vignette" || kind === "leak" || kind === "grain")
    return { ms: 2 * f.G, label: "2 G" };
  if (kind === "grade") return { ms: f.F + f.G, label: "F + G" };
  if (kind === "glitch") return { ms: 3 * f.G, label: "3 G" };
  return { ms: 5, label: "5 ms" };
}

interface KindFigures {
  kind: string;
  frameMs: number[];
  /** Canvases made, and the frames that made them. */
  made: number;
  madeOn: number[];
}

const percentile = (v: number[], p: number) =>
  [...v].sort((a, b) => a - b)[
    Math.min(v.length - 1, Math.floor(v.length * p))
  ];

/**
 * Each frame and camera kind drawn for `frames` flushed frames at 1920x1080 over the effect
 * fixture, timing the effect's own work (for the camera kinds, what the compositor adds), beside
 * the run's floors; answers the printed lines.
 */
export async function frameEffectFigures(
  page: Page,
  frames: number,
): Promise<string> {
  // The page's modules are ES modules; this file loads as CommonJS outside the page's package.
  const { bundleModule } = await import("../ui/e2e/support/bundle");
  const { encodeGif } = await import("../ui/e2e/support/gif");
  const ui = join(__dirname, "..", "ui");
  const script = await bundleModule(
    join(ui, "e2e", "render", "frameEffectScenes.ts"),
    "frameEffectScenes",
  );
  const fonts = join(ui, "node_modules", "@fontsource");
  const data = (file: string, type = "woff2") =>
    `data:font/${type};base64,${readFileSync(file).toString("base64")}`;
  const manrope = (w: number) =>
    data(join(fonts, "manrope", "files", `manrope-latin-${w}-normal.woff2`));
  const ranges = JSON.parse(
    readFileSync(join(fonts, "noto-color-emoji", "unicode.json"), "utf8"),
  ) as Record<string, string>;
  const emoji = {
    url: data(
      join(fonts, "noto-color-emoji", "files", "noto-color-emoji-9-400-normal.woff"),
      "woff",
    ),
    unicodeRange: ranges["[9]"],
  };
  const gif = encodeGif(
    4,
    2,
    [
      [255, 0, 0],
      [0, 0, 255],
      [0, 255, 0],
      [0, 0, 0],
    ],
    [0, 1, 2].map((colour) => ({ colour, delay: 10 })),
  );
  // A secure context, so the GIF decoder exists.
  await page.route("http://localhost:9/", (route) =>
    route.fulfill({ contentType: "text/html", body: "<!doctype html><body></body>" }),
  );
  await page.goto("http://localhost:9/");
  await page.addScriptTag({ content: script });
  await page.evaluate(
    ({ fonts, emoji, gif }) => window.frameEffectScenes.prepare(fonts, emoji, gif),
    { fonts: { 600: manrope(600), 700: manrope(700), 800: manrope(800) }, emoji, gif },
  );
  const figures = (await page.evaluate(
    ({ kinds, frames }) => {
      const s = window.frameEffectScenes;
      const [W, H] = [1920, 1080];
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [W, H];
      const ctx = canvas.getContext("2d")!;
      const f = s.effectFixture(W, H);
      const g = f.geometry;
      const card = { x: g.ox, y: g.oy, w: g.dw, h: g.dh };
      const picture = s.fixtureSource();
      let made = 0;
      const env = {
        ...s.env,
        canvas: (w: number, h: number) => (made++, s.env.canvas(w, h)),
      };
      return kinds.map((kind) => {
        const effect = s.sheets[kind][0][0];
        const list = [effect];
        made = 0;
        const frameMs: number[] = [];
        const madeOn: number[] = [];
        let before = 0;
        for (let i = 0; i < frames; i++) {
          const t =
            effect.start + ((i + 0.5) * (effect.end - effect.start)) / frames;
          s.drawFixtureCard(ctx, f, picture);
          ctx.getImageData(0, 0, 1, 1);
          const t0 = performance.now();
          if (kind === "shake") {
            const shake = s.cameraShakeAt(list, t, W, H);
            if (shake && shake.flash > 0.005) {
              ctx.fillStyle = `rgba(255,255,255,${shake.flash.toFixed(3)})`;
              ctx.fillRect(0, 0, W, H);
            }
          } else if (kind === "glitch") s.drawGlitch(ctx, list, W, H, t, env);
          else if (kind === "split") {
            const split = s.splitEffectAt(list, t, W, H, card);
            if (split) {
              const lead = split.active[0];
              ctx.fillStyle = `rgba(0,0,0,${lead.effect.dim * 0.5 * lead.k})`;
              ctx.fillRect(0, 0, W, H);
              s.drawSplitEffect(ctx, split, g, W, H, picture, f.radius, env);
            }
          } else s.drawFrameEffect(ctx, list, W, H, t, env);
          ctx.getImageData(0, 0, 1, 1);
          frameMs.push(performance.now() - t0);
          if (made !== before) madeOn.push(i);
          before = made;
        }
        return { kind, frameMs, made, madeOn };
      });
    },
    { kinds: FRAME_KINDS, frames },
  )) as KindFigures[];
  const floors = await measureFloors(page, frames);
  const lines = figures.map((k) => {
    const target = frameTarget(k.kind, floors);
    const p50 = percentile(k.frameMs, 0.5);
    const ok = p50 <= target.ms && k.madeOn.length <= 1 ? "ok" : "MISSED";
    const made =
      k.made === 0 ? "none" : `${k.made} on frame ${k.madeOn.join(", ")}`;
    return `${k.kind.padEnd(10)} p50 ${p50.toFixed(2).padStart(5)} ms  p95 ${percentile(k.frameMs, 0.95).toFixed(2).padStart(5)} ms   canvases made: ${made.padEnd(12)} target: p50 <= ${target.label} = ${target.ms.toFixed(2)} ms, canvases on the first drawn frame only  ${ok}`;
  });
  return [
    `frame and camera effects, ${frames} frames each at 1920x1080, each frame flushed by a 1x1 getImageData`,
    `floors: F (full-frame draw under ${FLOOR_FILTER}) p50 ${floors.F.toFixed(2)} ms, G (full-frame linear gradient fill) p50 ${floors.G.toFixed(2)} ms`,
    ...lines,
  ].join("\n");
}
