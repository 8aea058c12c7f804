// Text overlays in the browser with the page's own faces: the studio's sheet (Manrope, Nunito) and
// the stand-ins, each face awaited before anything is drawn, as the export awaits the frame plan.
import "../../src/styles/fonts.css";
import { registerStandInFonts } from "../../src/media/fonts";
import { pageMedia } from "../../src/media/pageMedia";
import { fontCatalogue } from "../../src/model/fonts";
import { textLooks } from "../../src/model/elements/textLooks";
import { textOverlayDefaults, type TextOverlay } from "../../src/model/elements/textOverlay";
import type { RenderEnv } from "../../src/render/env";
import { drawTextOverlay, textFace } from "../../src/render/drawers/text/drawText";
import { shadowPainter } from "../../src/render/filterLayer";
import { fontSpec } from "../../src/render/text/font";
import { fillGlowText } from "../../src/render/text/glow";

const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia };

function overlay(patch: Partial<TextOverlay> = {}): TextOverlay {
  return { ...textOverlayDefaults, id: "t", start: 0, end: 3, ...patch };
}

/** An overlay made from a look the way the Text panel adds one. */
function fromLook(key: string): TextOverlay {
  const look = textLooks.find((l) => l.key === key)!;
  const text = key === "big" ? "42" : key === "quote" ? "Say something worth quoting" : key === "tag" ? "New" : "Your text";
  return overlay({ ...look.patch, look: key, text });
}

const SAMPLE = "Your text Say something worth quoting 42 New YOUR TEXT Hamburgefonstiv 0123";

/** Loads every face the overlays write with, for the characters they hold. */
async function loadFaces(overlays: readonly TextOverlay[]): Promise<void> {
  registerStandInFonts();
  const specs = new Set<string>();
  for (const o of overlays) specs.add(fontSpec(textFace(o, 1080).weight, 40, o.font, o.italic));
  for (const f of fontCatalogue) specs.add(fontSpec(800, 40, f.key));
  await Promise.all([...specs].map((s) => document.fonts.load(s, SAMPLE)));
  await document.fonts.ready;
}

type Cell = { o: TextOverlay; t: number };

/** Cells of cw × ch in rows of `across`, each on a mid-tone ground with a hairline between them. */
function sheet(cells: readonly Cell[], across: number, cw: number, ch: number): string {
  const canvas = document.createElement("canvas");
  canvas.width = across * cw;
  canvas.height = Math.ceil(cells.length / across) * ch;
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = "#20242c";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  cells.forEach(({ o, t }, i) => {
    const x = (i % across) * cw;
    const y = Math.floor(i / across) * ch;
    ctx.save();
    ctx.translate(x, y);
    ctx.beginPath();
    ctx.rect(1, 1, cw - 2, ch - 2);
    ctx.clip();
    ctx.fillStyle = "#55657d";
    ctx.fillRect(0, 0, cw, ch);
    drawTextOverlay(ctx, cw, ch, o, t, env);
    ctx.restore();
  });
  return canvas.toDataURL("image/png");
}

const api = {
  env,
  drawTextOverlay,
  fillGlowText,
  shadowPainter,
  fontCatalogue,
  fontSpec,
  textLooks,
  overlay,
  fromLook,
  loadFaces,
  sheet,
};
export type TextOverlaysApi = typeof api;

declare global {
  interface Window {
    textOverlays: TextOverlaysApi;
  }
}

window.textOverlays = api;
