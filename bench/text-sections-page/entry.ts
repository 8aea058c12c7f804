// The text overlay and section card benchmark inside the page, in Chromium or in Qt WebEngine: each
// text look mid-entrance with 40 characters, a blur cut-in at two sizes, then an overlay section
// (frosted video and card, grain, confetti) over a moving recording, and the same card with one
// part left out. Each frame is flushed by a 1x1 getImageData. Figures go out as console lines
// "bench:figure {json}" ({p50, p95, target} in ms, target 0 for scale only), then "bench:done".
import "../../ui/src/styles/fonts.css";
import { registerStandInFonts } from "../../ui/src/media/fonts";
import { pageMedia } from "../../ui/src/media/pageMedia";
import type { Section } from "../../ui/src/model/elements/section";
import { textLooks } from "../../ui/src/model/elements/textLooks";
import {
  textOverlayDefaults,
  type TextOverlay,
} from "../../ui/src/model/elements/textOverlay";
import { fontCatalogue } from "../../ui/src/model/fonts";
import {
  drawTextOverlay,
  textFace,
} from "../../ui/src/render/drawers/text/drawText";
import type { RenderEnv } from "../../ui/src/render/env";
import { fontSpec } from "../../ui/src/render/text/font";
import { run as runSection } from "../text-sections.sections-entry";

const [W, H] = [1920, 1080];
const FRAMES = 60;
const TEXT = "Ship faster with *fewer* clicks each day"; // 40 characters, one accent word
const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia };

export interface Row {
  p50: number;
  p95: number;
  /** The p95 target in ms; 0 for a figure given for scale. */
  target: number;
}

const figure = (name: string, value: unknown) =>
  console.log(`bench:figure ${JSON.stringify({ name, value })}`);

const stats = (v: number[]) => {
  const s = [...v].sort((a, b) => a - b);
  return {
    p50: s[Math.floor(s.length * 0.5)],
    p95: s[Math.min(s.length - 1, Math.floor(s.length * 0.95))],
  };
};

/** An overlay made from a look the way the Text panel adds one, with the benchmark's words. */
function fromLook(key: string): TextOverlay {
  const look = textLooks.find((l) => l.key === key)!;
  return {
    ...textOverlayDefaults,
    id: "t",
    start: 0,
    end: 3,
    ...look.patch,
    look: key,
    text: TEXT,
  };
}

async function loadFaces(overlays: readonly TextOverlay[]): Promise<void> {
  registerStandInFonts();
  const specs = new Set<string>();
  for (const o of overlays)
    specs.add(fontSpec(textFace(o, 1080).weight, 40, o.font, o.italic));
  for (const f of fontCatalogue) specs.add(fontSpec(800, 40, f.key));
  await Promise.all([...specs].map((s) => document.fonts.load(s, TEXT)));
  await document.fonts.ready;
}

function textRows(): void {
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [W, H];
  const ctx = canvas.getContext("2d")!;
  // A 1-pixel read makes the canvas raster what was recorded, so the time is the drawing's.
  const frame = (draw: () => void) => {
    ctx.fillStyle = "#3a4150";
    ctx.fillRect(0, 0, W, H);
    ctx.getImageData(0, 0, 1, 1);
    const t0 = performance.now();
    draw();
    ctx.getImageData(0, 0, 1, 1);
    return performance.now() - t0;
  };
  // Warm-up, then frames spread over the middle of the entrance (30 to 70 %).
  const entrance = (o: TextOverlay) => {
    const times: number[] = [];
    for (let i = -5; i < FRAMES; i++) {
      const t = o.start + o.animDur * (0.3 + (0.4 * Math.max(0, i)) / FRAMES);
      const ms = frame(() => drawTextOverlay(ctx, W, H, o, t, env));
      if (i >= 0) times.push(ms);
    }
    return stats(times);
  };
  const heavy = (o: TextOverlay) => o.anim === "blur" || o.anim === "words";
  const overlays = textLooks.map((l) => fromLook(l.key));
  for (const o of overlays)
    figure(`${o.look} (${o.anim})`, {
      ...entrance(o),
      target: heavy(o) ? 40 : 8,
    });
  // A GL canvas builds a shader program the first time a draw needs one, and a software GL
  // driver takes up to a second over it: the blurs' first run pays for programs the driver has
  // not kept on disk yet. Run again, they show what a frame costs with its programs built.
  for (const o of overlays.filter(heavy))
    figure(`  ${o.look} again, its programs built`, {
      ...entrance(o),
      target: 0,
    });
  // The first frames of a blur entrance, where its radius is widest: the neon look as it comes,
  // and at the big number's size for scale.
  for (const size of [0.09, 0.24]) {
    const o = { ...fromLook("neon"), size };
    const times: number[] = [];
    for (let i = -5; i < FRAMES; i++) {
      const t = o.start + (Math.max(0, i) % 6) / 60;
      const ms = frame(() => drawTextOverlay(ctx, W, H, o, t, env));
      if (i >= 0) times.push(ms);
    }
    figure(`blur cut-in, size ${size}`, {
      ...stats(times),
      target: size < 0.1 ? 40 : 0,
    });
  }
}

function sectionRows(): void {
  figure("overlay section: frosted video and card, grain, confetti", {
    ...stats(runSection().frameMs),
    target: 60,
  });
  figure("  the same card cutting in with a blur (first 0.8 s)", {
    ...stats(runSection({ transIn: "blur", transDur: 0.8 }, 0.8).frameMs),
    target: 0,
  });
  // Where the time goes: the same card with one part left out.
  const parts: [string, Partial<Section>][] = [
    ["without the video frost", { bgBlur: 0 }],
    ["with a glass card", { cardStyle: "glass" }],
    ["without the card", { card: false }],
    ["without the grain", { overlay: "none" }],
    ["without the confetti", { deco: "none" }],
  ];
  for (const [name, patch] of parts)
    figure(`  ${name}`, { ...stats(runSection(patch).frameMs), target: 0 });
}

async function main(): Promise<void> {
  try {
    await loadFaces(textLooks.map((l) => fromLook(l.key)));
    const ua =
      /Chrome\/[\d.]+/.exec(navigator.userAgent)?.[0] ?? navigator.userAgent;
    figure("engine", ua);
    textRows();
    // Let the page breathe between the halves, as frames do.
    await new Promise((r) => setTimeout(r, 0));
    sectionRows();
    console.log("bench:done");
  } catch (error) {
    console.log(`bench:fail ${String(error)}`);
  }
}

void main();
