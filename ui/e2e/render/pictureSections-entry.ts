// Picture and people sections in the browser with the page's own faces: each template of these
// kinds with test-drawn pictures from a fake media lookup, on sheets of cells (each cell a canvas
// of its own, as a frame is), and the pieces the probes and the benchmark draw.
import "../../src/styles/fonts.css";
import { registerStandInFonts } from "../../src/media/fonts";
import { pageMedia } from "../../src/media/pageMedia";
import { sectionDefaults, type Section, type SectionKind, type SectionMedia } from "../../src/model/elements/section";
import { sectionFromTemplate, sectionTemplates } from "../../src/model/sectionTemplates";
import type { RenderEnv } from "../../src/render/env";
import {
  drawSection,
  fullBleedDrawers,
  kindDrawers,
  sectionContentTime,
  type KindDrawer,
} from "../../src/render/drawers/sections/drawSection";
import { sectionFonts } from "../../src/render/drawers/sections/needs";
import { sectionPalette } from "../../src/render/drawers/sections/palette";
import { setSectionState, initialSectionState } from "../../src/render/drawers/sections/state";
import { sectionTheme } from "../../src/model/sectionLooks";
import { dividerShare } from "../../src/render/drawers/sections/kinds/beforeAfter";
import { emojiFont, withEmoji } from "../../src/render/drawers/sections/kinds/emoji";
import { sectionFont } from "../../src/render/drawers/sections/util";
import { fixturePicture } from "./backdrops";

type Ctx = CanvasRenderingContext2D;

/** A test picture: a diagonal gradient of one hue, a disc and its number, so items tell apart. */
function testPicture(width: number, height: number, hue: number, label: string): HTMLCanvasElement {
  const c = document.createElement("canvas");
  [c.width, c.height] = [width, height];
  const g = c.getContext("2d")!;
  const grad = g.createLinearGradient(0, 0, width, height);
  grad.addColorStop(0, `hsl(${hue} 70% 62%)`);
  grad.addColorStop(1, `hsl(${hue + 40} 65% 28%)`);
  g.fillStyle = grad;
  g.fillRect(0, 0, width, height);
  g.fillStyle = "rgba(255,255,255,0.85)";
  g.beginPath();
  g.arc(width * 0.3, height * 0.38, Math.min(width, height) * 0.18, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = "#101014";
  g.font = `800 ${Math.round(Math.min(width, height) * 0.22)}px sans-serif`;
  g.textAlign = "center";
  g.textBaseline = "middle";
  g.fillText(label, width * 0.3, height * 0.39);
  g.fillStyle = "rgba(0,0,0,0.25)";
  g.fillRect(width * 0.55, height * 0.62, width * 0.35, height * 0.1);
  return c;
}

/** A coloured logo: a mark and two bars on a transparent ground. */
function logoPicture(hue: number): HTMLCanvasElement {
  const c = document.createElement("canvas");
  [c.width, c.height] = [240, 100];
  const g = c.getContext("2d")!;
  g.fillStyle = `hsl(${hue} 85% 55%)`;
  g.beginPath();
  g.arc(50, 50, 40, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = `hsl(${hue + 150} 80% 45%)`;
  g.fillRect(105, 25, 120, 20);
  g.fillRect(105, 58, 80, 20);
  return c;
}

const files = new Map<string, { source: CanvasImageSource; width: number; height: number }>();
const add = (name: string, c: HTMLCanvasElement) => files.set(name, { source: c, width: c.width, height: c.height });

export const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia, media: (file) => files.get(file) };

/** The sheets' pictures; `scale` 4 makes them as large as screenshots and photos usually are. */
function makePictures(scale: number): void {
  add("ui.png", fixturePicture(480 * scale, 270 * scale));
  [200, 20, 140, 280, 330, 90, 250, 170].forEach((hue, i) =>
    add(`p${i + 1}.png`, testPicture((i % 3 === 1 ? 300 : 480) * scale, (i % 3 === 1 ? 400 : 300) * scale, hue, String(i + 1))),
  );
  add("before.png", testPicture(480 * scale, 270 * scale, 215, "B"));
  add("after.png", testPicture(480 * scale, 270 * scale, 35, "A"));
  add("face.png", testPicture(300 * scale, 300 * scale, 12, "☺"));
  [10, 120, 200, 290].forEach((hue, i) => add(`logo${i + 1}.png`, logoPicture(hue)));
}

/** Every face the picture kinds write with, each awaited, as the export awaits its frame plan. */
export async function prepare(pictureScale = 1, decoded = false): Promise<void> {
  registerStandInFonts();
  makePictures(pictureScale);
  // As decoded pictures (not canvases a script may still change), which the canvas can keep
  // resampled copies of.
  if (decoded)
    for (const [name, p] of files) files.set(name, { ...p, source: await createImageBitmap(p.source as HTMLCanvasElement) });
  const specs = new Set<string>();
  for (const t of sectionTemplates) for (const f of sectionFonts(section(t.key))) specs.add(f);
  const sample = "Hamburgefonstiv 0123 ⚡🎯🔒✨🔥 “”";
  await Promise.all([...specs].map((f) => document.fonts.load(f, sample)));
  await document.fonts.ready;
}

const pics = (...names: string[]): SectionMedia[] => names.map((file) => ({ file, kind: "image", caption: "" }));
const withCaptions = (media: SectionMedia[], captions: string[]) => media.map((m, i) => ({ ...m, caption: captions[i] ?? "" }));

/** Pictures each template is shown with on the sheets. */
const FIXTURE_MEDIA: Record<string, Partial<Section>> = {
  image: { media: withCaptions(pics("ui.png"), ["Dashboard"]) },
  gallery: { media: pics("p1.png", "p2.png", "p3.png", "p4.png", "p5.png") },
  video: { media: [{ file: "p6.png", kind: "video", caption: "" }] },
  side: { media: pics("ui.png") },
  beforeafter: { media: pics("before.png", "after.png") },
  device: { media: pics("ui.png") },
  hero: { media: pics("p1.png") },
  split: { media: pics("p4.png") },
  bento: { media: withCaptions(pics("p2.png", "p3.png"), ["Morning", ""]) },
  polaroid: { media: withCaptions(pics("p1.png", "p2.png", "p3.png", "p4.png"), ["Lisbon", "", "Porto"]), items: ["", "Sintra"] },
  filmstrip: { media: withCaptions(pics("p1.png", "p2.png", "p3.png", "p4.png", "p5.png", "p6.png", "p7.png"), ["Take 1"]) },
  logos: { media: pics("logo1.png", "logo2.png") },
  profile: { media: pics("face.png") },
  post: { media: pics("face.png") },
  endcard: { logo: "logo3.png" },
};

/** The template's section with its sheet pictures (none with `bare`), then the patch. */
export function section(key: string, patch: Partial<Section> = {}, bare = false): Section {
  const t = sectionTemplates.find((r) => r.key === key)!;
  return { ...sectionFromTemplate(t, `s-${key}`, 0), ...(bare ? {} : FIXTURE_MEDIA[key]), ...patch };
}

export const PICTURE_KINDS: readonly SectionKind[] = [
  "media",
  "beforeafter",
  "device",
  "hero",
  "split",
  "bento",
  "polaroid",
  "filmstrip",
  "logos",
  "profile",
  "testimonial",
  "post",
  "chat",
  "endcard",
];

/** The templates of these kinds, in catalogue order. */
export const templateKeys = sectionTemplates.filter((t) => PICTURE_KINDS.includes(t.kind)).map((t) => t.key);

/** The two times every template is shown at: early in its entrance and near its end. */
export const goldenTimes = (duration: number): [number, number] => [Math.min(1.4, 0.4 * duration), duration - 0.6];

const PROJECT = { key: "ember", blur: 0, dim: 0 };

export function drawCard(ctx: Ctx, W: number, H: number, s: Section, local: number, time = local): void {
  drawSection(ctx, W, H, s, local, PROJECT, env, time);
}

export interface Cell {
  s: Section;
  t: number;
}

/** Cells of w × h, `across` in a row, each drawn on a canvas of its own; answers a PNG data URL. */
export function sheet(cells: readonly Cell[], across: number, w: number, h: number): string {
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [across * w, Math.ceil(cells.length / across) * h];
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = "#808080";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  cells.forEach(({ s, t }, i) => {
    const cell = document.createElement("canvas");
    [cell.width, cell.height] = [w - 4, h - 4];
    drawCard(cell.getContext("2d")!, w - 4, h - 4, s, t);
    ctx.drawImage(cell, (i % across) * w + 2, Math.floor(i / across) * h + 2);
  });
  return canvas.toDataURL("image/png");
}

/** Each template at its two golden times. */
export const templateCells = (keys: readonly string[]): Cell[] =>
  keys.flatMap((key) => {
    const s = section(key);
    return goldenTimes(s.duration).map((t) => ({ s, t }));
  });

export const sheets: Record<string, () => string> = {
  "picture-templates-1": () => sheet(templateCells(templateKeys.slice(0, 6)), 4, 480, 270),
  "picture-templates-2": () => sheet(templateCells(templateKeys.slice(6, 12)), 4, 480, 270),
  "picture-templates-3": () => sheet(templateCells(templateKeys.slice(12)), 4, 480, 270),
  // Timed kinds at more instants: sequence and carousel across their slices, the sweep, the
  // strip's scroll and the chat's arrivals.
  "picture-timed": () =>
    sheet(
      [
        ...[0.5, 1.7, 1.85, 3.4].map((t) => ({
          s: section("gallery", { mediaLayout: "sequence", media: pics("p1.png", "p2.png", "p3.png") }),
          t,
        })),
        ...[1, 1.3, 1.5, 4.2].map((t) => ({
          s: section("gallery", { mediaLayout: "carousel", media: pics("p1.png", "p2.png", "p3.png", "p4.png") }),
          t,
        })),
        ...[0.6, 1.5, 3, 4.4].map((t) => ({ s: section("beforeafter"), t })),
        ...[0.6, 2, 3.5, 5.4].map((t) => ({ s: section("filmstrip"), t })),
        ...[2.1, 3.1, 3.4, 6.4].map((t) => ({ s: section("chat"), t })),
      ],
      4,
      480,
      270,
    ),
  "picture-variants": () =>
    sheet(
      [
        { s: section("device", { device: "phone" }), t: 4 },
        { s: section("device", { device: "browser", title: "Your browser" }), t: 4 },
        { s: section("split", { textAlign: "right" }), t: 4 },
        { s: section("logos", { mediaFit: "contain" }), t: 3.5 },
        { s: section("image", { mediaFit: "contain", media: pics("p2.png") }), t: 3 },
        { s: section("side", { mediaFit: "contain", media: pics("p2.png") }), t: 4 },
        { s: section("hero", { textAlign: "right", badge: "" }), t: 4 },
        { s: section("post", { theme: "paper" }), t: 4 },
        // Missing media: placeholders, never a gap.
        { s: section("image", {}, true), t: 3 },
        { s: section("beforeafter", {}, true), t: 3 },
        { s: section("hero", {}, true), t: 4 },
        { s: section("split", {}, true), t: 4 },
      ],
      4,
      480,
      270,
    ),
  "picture-portrait": () =>
    sheet(
      ["side", "gallery", "split", "bento", "logos", "profile", "chat"].map((key) => {
        const s = section(key);
        return { s, t: s.duration - 0.6 };
      }),
      7,
      270,
      480,
    ),
};

export interface Figures {
  frameMs: number[];
  kindMs: number[];
}

/**
 * Times the template's section at local time t on a 1920x1080 canvas: whole frames, then the
 * kind's drawers alone (its full-bleed picture included) inside the same frames. A one-pixel read
 * makes the canvas raster what was recorded, so the times are the drawing's.
 */
export function bench(key: string, patch: Partial<Section>, t: number, frames = 40): Figures {
  const s = section(key, patch);
  const [W, H] = [1920, 1080];
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [W, H];
  const ctx = canvas.getContext("2d")!;
  const flush = () => ctx.getImageData(0, 0, 1, 1);
  const frame = () => {
    ctx.clearRect(0, 0, W, H);
    flush();
    const t0 = performance.now();
    drawCard(ctx, W, H, s, t, t + 10);
    flush();
    return performance.now() - t0;
  };
  const frameMs: number[] = [];
  for (let i = -5; i < frames; i++) {
    const ms = frame();
    if (i >= 0) frameMs.push(ms);
  }
  const [drawer, bleed] = [kindDrawers[s.kind], fullBleedDrawers[s.kind]];
  let spent = 0;
  const timed =
    (d: KindDrawer): KindDrawer =>
    (...args) => {
      flush();
      const t0 = performance.now();
      d(...args);
      flush();
      spent += performance.now() - t0;
    };
  const kindMs: number[] = [];
  if (drawer) kindDrawers[s.kind] = timed(drawer);
  if (bleed) fullBleedDrawers[s.kind] = timed(bleed);
  try {
    for (let i = -5; i < frames; i++) {
      spent = 0;
      frame();
      if (i >= 0) kindMs.push(spent);
    }
  } finally {
    kindDrawers[s.kind] = drawer;
    fullBleedDrawers[s.kind] = bleed;
  }
  return { frameMs, kindMs };
}

const api = {
  bench,
  prepare,
  dividerShare,
  emojiFont,
  withEmoji,
  sectionFont,
  sheets,
  section,
  drawCard,
  env,
  templateKeys,
  goldenTimes,
  kindDrawers,
  sectionContentTime,
  sectionPalette,
  sectionTheme,
  setSectionState,
  initialSectionState,
  sectionDefaults,
};
export type PictureSectionsApi = typeof api;

declare global {
  interface Window {
    pictureSections: PictureSectionsApi;
  }
}

window.pictureSections = api;
