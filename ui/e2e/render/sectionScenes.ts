// Section cards in the browser: the page's drawers with fixed pictures, a fixture content for
// the cards (a badge, a heading and pills drawn with the shared primitives), and the scenes the
// golden sheets and probes draw. Every cell is drawn on a canvas of its own, as a frame is.
import { sectionDefaults, type Section } from "../../src/model/elements/section";
import { pageMedia } from "../../src/media/pageMedia";
import { sectionThemes } from "../../src/model/sectionLooks";
import type { RenderEnv } from "../../src/render/env";
import { drawSection, drawOverlaySections, kindDrawers, type KindDrawer } from "../../src/render/drawers/sections/drawSection";
import { drawAvatar, drawMediaPlaceholder, drawMediaTile } from "../../src/render/drawers/sections/media";
import { drawAnimatedLine, drawAnimatedParagraph } from "../../src/render/drawers/sections/motion";
import { drawBadge, drawCardPlate, drawPillRow, frostBehind } from "../../src/render/drawers/sections/plates";
import { initialSectionState, sectionState, setSectionState } from "../../src/render/drawers/sections/state";
import { sectionFont, type SectionPalette } from "../../src/render/drawers/sections/util";
import { fixturePicture } from "./backdrops";

type Ctx = CanvasRenderingContext2D;

function logoPicture(): HTMLCanvasElement {
  const c = document.createElement("canvas");
  [c.width, c.height] = [120, 60];
  const g = c.getContext("2d")!;
  g.fillStyle = "#ff5a36";
  g.beginPath();
  g.arc(30, 30, 26, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = "#ffffff";
  g.fillRect(62, 14, 52, 12);
  g.fillRect(62, 34, 36, 12);
  return c;
}

const files = new Map<string, { source: CanvasImageSource; width: number; height: number }>();

export const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia, media: (file) => files.get(file) };

/** Loads Manrope in the weights the primitives write with; every scene needs them first. */
export async function prepare(fonts: Record<string, string>): Promise<void> {
  for (const [weight, url] of Object.entries(fonts)) {
    const face = new FontFace("Manrope", `url(${url})`, { weight });
    await face.load();
    document.fonts.add(face);
  }
  const pic = fixturePicture(320, 180);
  files.set("pic.png", { source: pic, width: 320, height: 180 });
  const logo = logoPicture();
  files.set("logo.png", { source: logo, width: 120, height: 60 });
}

export const section = (patch: Partial<Section> = {}): Section => ({
  ...sectionDefaults(),
  title: "Section title",
  subtitle: "A short line",
  id: "s",
  ...patch,
});

// Fixture content: a badge, a titled heading, a line and pills, all timed from content time c.
const fixture: KindDrawer = (ctx, W, H, s, palette, c) => {
  const R = sectionState.R;
  const x = W / 2;
  drawBadge(ctx, s.badge || "Chapter 1", x, 0.3 * H, 0.03 * R, palette, "center", c / 0.5);
  ctx.font = sectionFont(700, 0.11 * R, s.font);
  drawAnimatedParagraph(ctx, s.title, x, 0.47 * H, 0.11 * R, 0.82 * W, palette.text, "center", s.anim, c / 0.7, 1.08, true);
  ctx.font = sectionFont(600, 0.042 * R, s.font);
  drawAnimatedLine(ctx, s.subtitle, x, 0.6 * H, 0.042 * R, palette.dim, "center", s.anim, (c - 0.3) / 0.6);
  drawPillRow(ctx, ["4K", "60 fps"], x, 0.72 * H, 0.03 * R, palette, (c - 0.4) / 0.6);
};
kindDrawers.title = fixture;

/** Draws `tile` into each cell, each cell a canvas of its own copied into the sheet. */
function grid(
  ctx: Ctx,
  W: number,
  H: number,
  cols: number,
  rows: number,
  count: number,
  tile: (c: Ctx, w: number, h: number, i: number) => void,
) {
  const [w, h] = [Math.round(W / cols), Math.round(H / rows)];
  ctx.fillStyle = "#808080";
  ctx.fillRect(0, 0, W, H);
  for (let i = 0; i < count; i++) {
    const cell = document.createElement("canvas");
    [cell.width, cell.height] = [w - 4, h - 4];
    tile(cell.getContext("2d")!, w - 4, h - 4, i);
    ctx.drawImage(cell, (i % cols) * w + 2, Math.floor(i / cols) * h + 2);
  }
}

const PROJECT = { key: "ember", blur: 0, dim: 0 };
const card = (c: Ctx, w: number, h: number, s: Section, local = 2, time = 4) =>
  drawSection(c, w, h, s, local, PROJECT, env, time);

const ink: SectionPalette = {
  key: "ink",
  bg: "#1c1c1e",
  text: "#f5f5f7",
  dim: "#98989d",
  accent: "#0a84ff",
  card: "rgba(255,255,255,0.07)",
};
export const light: SectionPalette = { ...ink, text: "#1d1d1f", dim: "#6e6e73", card: "rgba(0,0,0,0.05)" };

/** A cell of primitives on a plain dark card, with the drawing state a 180-line frame sets. */
function primitiveCell(c: Ctx, w: number, h: number, draw: (c: Ctx) => void, bg = "#1c1c1e") {
  setSectionState({ ...initialSectionState(), R: Math.min(h, 0.75 * w), env });
  c.fillStyle = bg;
  c.fillRect(0, 0, w, h);
  c.textBaseline = "middle";
  draw(c);
  setSectionState(initialSectionState());
}

const ENTRANCES = ["fade", "rise", "pop", "slide", "typewriter", "letters", "blur", "wipe"];

const primitives: ((c: Ctx, w: number, h: number) => void)[] = [
  ...ENTRANCES.map(
    (anim) => (c: Ctx, w: number, h: number) =>
      primitiveCell(c, w, h, (g) => {
        g.font = sectionFont(700, 30, "manrope");
        for (const [row, p] of [0.25, 0.5, 1].entries())
          drawAnimatedLine(g, `${anim} ${p}`, w / 2, 40 + 45 * row, 30, "#f5f5f7", "center", anim, p);
      }),
  ),
  ...(["solid", "gradient", "outline"] as const).map(
    (style) => (c: Ctx, w: number, h: number) =>
      primitiveCell(c, w, h, (g) => {
        setSectionState({ ...sectionState, textShadow: 0.55, titleStyle: { style, from: "#0a84ff", to: "#ff9f0a" } });
        g.font = sectionFont(800, 44, "manrope");
        drawAnimatedLine(g, "Title", w / 2, h / 2 - 25, 44, "#f5f5f7", "center", "fade", 1, 0, true);
        drawAnimatedLine(g, "Letters", w / 2, h / 2 + 30, 44, "#f5f5f7", "center", "letters", 1, 0, true);
      }),
  ),
  (c, w, h) =>
    primitiveCell(c, w, h, (g) => {
      drawBadge(g, "New", 20, 30, 14, ink, "left", 1);
      drawBadge(g, "White accent", w / 2, 80, 14, { ...ink, accent: "#ffffff" }, "center", 1);
      drawBadge(g, "Half way", w - 20, 130, 14, ink, "right", 0.3);
    }),
  (c, w, h) =>
    primitiveCell(
      c,
      w,
      h,
      (g) => {
        g.drawImage(fixturePicture(w, h), 0, 0);
        (["glass", "frosted", "solid", "outline"] as const).forEach((style, i) =>
          drawCardPlate(g, 12 + i * ((w - 12) / 4), 40, (w - 12) / 4 - 12, h - 80, 12, style, "rgba(28,28,30,0.45)", light, 0.6),
        );
      },
      "#000",
    ),
  (c, w, h) =>
    primitiveCell(c, w, h, (g) => {
      const pic = files.get("pic.png");
      drawMediaTile(g, pic, 10, 20, 95, 140, 10, "cover", ink);
      drawMediaTile(g, pic, 112, 20, 95, 140, 10, "contain", ink);
      drawMediaTile(g, undefined, 214, 20, 95, 64, 10, "cover", ink);
      drawMediaPlaceholder(g, 214, 94, 95, 66, 10, ink);
    }),
  (c, w, h) =>
    primitiveCell(
      c,
      w,
      h,
      (g) => {
        drawAvatar(g, files.get("pic.png"), w * 0.25, h / 2, 50, light, "Ada Lovelace");
        drawAvatar(g, undefined, w * 0.6, h / 2, 50, light, "ada lovelace");
        drawAvatar(g, undefined, w * 0.88, h / 2, 26, { ...light, accent: "#ffd60a" }, "émile zola");
      },
      "#f5f5f7",
    ),
  (c, w, h) =>
    primitiveCell(c, w, h, (g) => {
      drawPillRow(g, ["Windows", "4K", "60 fps"], w / 2, 50, 14, ink, 1);
      drawPillRow(g, ["Windows", "4K", "60 fps"], 16, 110, 14, ink, 0.5, "left");
    }),
];

const THEMES = sectionThemes.map((t) => t.key);
const BACKGROUNDS: Partial<Section>[] = [
  { bg: "theme" },
  { bg: "inherit" },
  { bg: "#ffd60a" },
  { bg: "ocean" },
  { bg: "image", bgImage: "pic.png", bgBlur: 0.15, bgDim: 0.35 },
  { bg: "video", mode: "overlay", bgBlur: 0.25, bgDim: 0.45 },
];
const PATTERNS = ["vignette", "dots", "grid", "noise", "rays", "stripes", "none"] as const;
const DECOS = ["blobs", "rings", "confetti", "particles", "bubbles", "shapes", "none"] as const;
const TRANSITIONS = ["none", "fade", "slide", "wipe", "zoom", "blur"];
const LOGOS = ["tl", "tr", "bl", "br", "center"] as const;

/** The recording a video background frosts. */
function underneath(c: Ctx, w: number, h: number) {
  c.drawImage(fixturePicture(w, h), 0, 0);
}

export const scenes: Record<string, (ctx: Ctx, W: number, H: number) => void> = {
  "section-primitives": (ctx, W, H) => grid(ctx, W, H, 4, 4, primitives.length, (c, w, h, i) => primitives[i](c, w, h)),
  "section-themes": (ctx, W, H) =>
    grid(ctx, W, H, 4, 2, 8, (c, w, h, i) =>
      card(c, w, h, section({ theme: THEMES[i], card: true, frame: "corners", anim: "fade" })),
    ),
  "section-backgrounds": (ctx, W, H) =>
    grid(ctx, W, H, 3, 2, 6, (c, w, h, i) => {
      underneath(c, w, h);
      card(c, w, h, section({ ...BACKGROUNDS[i], anim: "fade" }));
    }),
  "section-patterns": (ctx, W, H) =>
    grid(ctx, W, H, 4, 2, 7, (c, w, h, i) =>
      card(c, w, h, section({ overlay: PATTERNS[i], overlayAmount: 0.9, title: PATTERNS[i], anim: "fade" })),
    ),
  "section-decorations": (ctx, W, H) =>
    grid(ctx, W, H, 4, 2, 7, (c, w, h, i) =>
      card(c, w, h, section({ deco: DECOS[i], decoAmount: 0.8, title: DECOS[i], anim: "fade" }), 2, 5),
    ),
  // Each transition half way in (first six cells) and half way out (the next six).
  "section-transitions": (ctx, W, H) =>
    grid(ctx, W, H, 4, 3, 12, (c, w, h, i) => {
      const key = TRANSITIONS[i % 6];
      const s = section({ transIn: i < 6 ? key : "none", transOut: i < 6 ? "none" : key, transDur: 1, duration: 4 });
      card(
        c,
        w,
        h,
        { ...s, title: `${key} ${i < 6 ? "in" : "out"}`, card: true, cardStyle: "solid", anim: "fade", animSpeed: 3 },
        i < 6 ? 0.5 : 3.5,
      );
    }),
  "section-frames": (ctx, W, H) =>
    grid(ctx, W, H, 3, 2, 5, (c, w, h, i) =>
      card(
        c,
        w,
        h,
        section(i < 4 ? { frame: (["none", "line", "corners", "mat"] as const)[i] } : { progress: true, duration: 3 }),
        1.2,
      ),
    ),
  "section-logos": (ctx, W, H) =>
    grid(ctx, W, H, 3, 2, 5, (c, w, h, i) =>
      card(c, w, h, section({ logo: "logo.png", logoPos: LOGOS[i], logoSize: 0.15, title: LOGOS[i] })),
    ),
};

export {
  drawAnimatedLine,
  drawCardPlate,
  drawOverlaySections,
  drawSection,
  fixturePicture,
  frostBehind,
  initialSectionState,
  sectionFont,
  setSectionState,
};
