// Runs inside the page: each template of the word, list, number and chart kinds drawn again and
// again at its two golden moments at 1920x1080, the whole frame and its kind's drawer alone,
// timed with the page's clock. The page prints one "bench:figure" line per moment and ends with
// "bench:done", so the same page runs in Chromium and in the page runner's Qt WebEngine.
import { pageMedia } from "../ui/src/media/pageMedia";
import type { Section } from "../ui/src/model/elements/section";
import {
  sectionFromTemplate,
  sectionTemplate,
  sectionTemplates,
} from "../ui/src/model/sectionTemplates";
import type { RenderEnv } from "../ui/src/render/env";
import {
  drawSection,
  kindDrawers,
  sectionContentTime,
} from "../ui/src/render/drawers/sections/drawSection";
import { wordKindDrawers } from "../ui/src/render/drawers/sections/kinds/wordKinds";
import { sectionState } from "../ui/src/render/drawers/sections/state";

const [W, H] = [1920, 1080];
const PROJECT = { key: "midnight", blur: 0, dim: 0 };

export interface Figures {
  frameMs: number[];
  kindMs: number[];
}

/** The templates whose kinds these drawers draw, in catalogue order. */
export function templates(): { key: string; duration: number }[] {
  return sectionTemplates
    .filter((t) => t.kind in wordKindDrawers)
    .map((t) => ({
      key: t.key,
      duration: sectionFromTemplate(t, "b", 0).duration,
    }));
}

export async function loadFonts(urls: Record<string, string>): Promise<void> {
  for (const [weight, url] of Object.entries(urls)) {
    const face = new FontFace("Manrope", `url(${url})`, { weight });
    await face.load();
    document.fonts.add(face);
  }
}

export function run(
  key: string,
  t: number,
  frames = 60,
  patch: Partial<Section> = {},
): Figures {
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [W, H];
  const ctx = canvas.getContext("2d")!;
  const env: RenderEnv = {
    tokens: {},
    dpr: 1,
    ...pageMedia,
    media: () => undefined,
  };
  const section: Section = {
    ...sectionFromTemplate(sectionTemplate(key)!, "bench", 0),
    ...patch,
  };
  const drawer = kindDrawers[section.kind];
  const c = sectionContentTime(section, t);
  const box = { x: 0.1 * W, y: 0.1 * H, w: 0.8 * W, h: 0.8 * H };
  const frameMs: number[] = [];
  const kindMs: number[] = [];
  for (let i = -5; i < frames; i++) {
    ctx.getImageData(0, 0, 1, 1);
    let start = performance.now();
    drawSection(ctx, W, H, section, t, PROJECT, env, t);
    // Reading a pixel makes the canvas finish the frame's drawing inside the timed span.
    ctx.getImageData(0, 0, 1, 1);
    if (i >= 0) frameMs.push(performance.now() - start);

    // The kind alone, with the drawing state the frame just set (drawSection lets go of the env).
    sectionState.env = env;
    const palette = {
      key: "ink",
      bg: "#1c1c1e",
      text: "#f5f5f7",
      dim: "#98989d",
      accent: "#0a84ff",
      card: "rgba(255,255,255,0.07)",
    };
    ctx.save();
    ctx.textBaseline = "middle";
    start = performance.now();
    drawer(ctx, W, H, section, palette, c, box, env, t, t);
    ctx.getImageData(0, 0, 1, 1);
    if (i >= 0) kindMs.push(performance.now() - start);
    ctx.restore();
    sectionState.env = null;
  }
  return { frameMs, kindMs };
}

const pct = (v: number[], q: number) =>
  [...v].sort((a, b) => a - b)[
    Math.min(v.length - 1, Math.floor(q * v.length))
  ];

/** Every template at min(1.4, 0.4 × duration) and duration − 0.6, printed as console lines. */
export async function runAll(fonts: Record<string, string>): Promise<void> {
  const query = new URLSearchParams(location.search);
  const frames = Number(query.get("frames")) || 60;
  // Narrowing a run: some templates only, or every section with a patch laid over it.
  const only = query.get("only")?.split(",");
  const patch = JSON.parse(query.get("patch") ?? "{}") as Partial<Section>;
  try {
    await loadFonts(fonts);
    const ua =
      /Chrome\/[\d.]+/.exec(navigator.userAgent)?.[0] ?? navigator.userAgent;
    console.log(
      `bench:figure ${JSON.stringify({ name: "engine", value: ua })}`,
    );
    for (const { key, duration } of templates().filter(
      (t) => !only || only.includes(t.key),
    ))
      for (const t of [Math.min(1.4, 0.4 * duration), duration - 0.6]) {
        const f = run(key, t, frames, patch);
        const value = {
          p50: pct(f.frameMs, 0.5),
          p95: pct(f.frameMs, 0.95),
          kindP50: pct(f.kindMs, 0.5),
          kindP95: pct(f.kindMs, 0.95),
        };
        console.log(
          `bench:figure ${JSON.stringify({ name: `${key}@${t.toFixed(1)}`, value })}`,
        );
        // Let the page breathe between templates, as frames do.
        await new Promise((r) => setTimeout(r, 0));
      }
    console.log("bench:done");
  } catch (error) {
    console.log(`bench:fail ${String(error)}`);
  }
}
