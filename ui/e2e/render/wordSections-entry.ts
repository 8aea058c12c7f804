// Word, list, number and chart sections in the browser with the page's own faces and stand-ins,
// each face the frame plan names awaited before anything is drawn, as the export awaits it.
import "../../src/styles/fonts.css";
import { registerStandInFonts } from "../../src/media/fonts";
import { pageMedia } from "../../src/media/pageMedia";
import type { Section } from "../../src/model/elements/section";
import { sectionFromTemplate, sectionTemplate } from "../../src/model/sectionTemplates";
import type { RenderEnv } from "../../src/render/env";
import { drawSection } from "../../src/render/drawers/sections/drawSection";
import { sectionFonts } from "../../src/render/drawers/sections/needs";

const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia, media: () => undefined };
const PROJECT = { key: "midnight", blur: 0, dim: 0 };
const SAMPLE = "Section title Hamburgefonstiv 0123456789 %$.,“— ⚡🎯🎨 const take = await record({});";

export interface Cell {
  key: string;
  patch?: Partial<Section>;
  /** The section's local time in seconds. */
  t: number;
}

// Without the wandering light: the card's own drawing is what these sheets show (and flat
// grounds keep the files small).
function cellSection(cell: Cell): Section {
  return { ...sectionFromTemplate(sectionTemplate(cell.key)!, "s", 0), motion: false, ...cell.patch };
}

/** Loads every face the cells' sections need, for the characters they hold. */
async function loadFaces(cells: readonly Cell[]): Promise<void> {
  registerStandInFonts();
  const specs = new Set(cells.flatMap((c) => sectionFonts(cellSection(c))));
  await Promise.all([...specs].map((s) => document.fonts.load(s, SAMPLE)));
  await document.fonts.ready;
}

/** Cells of cw × ch in rows of `across`, each drawn on a canvas of its own as a frame is. */
function sheet(cells: readonly Cell[], across: number, cw: number, ch: number): string {
  const canvas = document.createElement("canvas");
  canvas.width = across * cw;
  canvas.height = Math.ceil(cells.length / across) * ch;
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = "#808080";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  cells.forEach((cell, i) => {
    const frame = document.createElement("canvas");
    [frame.width, frame.height] = [cw - 4, ch - 4];
    drawSection(frame.getContext("2d")!, cw - 4, ch - 4, cellSection(cell), cell.t, PROJECT, env, cell.t);
    ctx.drawImage(frame, (i % across) * cw + 2, Math.floor(i / across) * ch + 2);
  });
  return canvas.toDataURL("image/png");
}

/** Pixels of a warm colour (red or yellow) in one frame of the cell: what colour emoji add to a cool card. */
function warmPixels(cell: Cell, W: number, H: number): number {
  const frame = document.createElement("canvas");
  [frame.width, frame.height] = [W, H];
  const ctx = frame.getContext("2d", { willReadFrequently: true })!;
  drawSection(ctx, W, H, cellSection(cell), cell.t, PROJECT, env, cell.t);
  const d = ctx.getImageData(0, 0, W, H).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] > 150 && d[i + 2] < 90) n++;
  return n;
}

const api = { loadFaces, sheet, warmPixels };
export type WordSectionsApi = typeof api;

declare global {
  interface Window {
    wordSections: WordSectionsApi;
  }
}

window.wordSections = api;
