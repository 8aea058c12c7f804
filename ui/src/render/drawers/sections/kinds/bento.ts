// Bento: picture tiles and "emoji | title | line" tiles in a grid whose big cells take the pictures.
import type { SectionMedia } from "../../../../model/elements/section";
import { roundRectPath } from "../../../text/path";
import { wrapText } from "../../../text/wrap";
import type { Ctx2D, Rect } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { drawMediaPlaceholder, strokeHairline } from "../media";
import { fillTitleText } from "../motion";
import { sectionState } from "../state";
import { anchorX, sectionFont, splitFields } from "../util";
import { emojiFont } from "./emoji";
import {
  blockEntrance,
  cardPlate,
  coverMedia,
  headingLine,
  mediaShadowPlate,
  mediaPicture,
  nonBlank,
  progress,
  share,
  withEntrance,
} from "./common";

type Cell = readonly [col: number, row: number, cols: number, rows: number];

const LANDSCAPE: readonly (readonly Cell[])[] = [
  [[0, 0, 4, 3]],
  [
    [0, 0, 2, 3],
    [2, 0, 2, 3],
  ],
  [
    [0, 0, 2, 2],
    [2, 0, 2, 1],
    [2, 1, 2, 1],
  ],
  [
    [0, 0, 2, 2],
    [2, 0, 1, 1],
    [3, 0, 1, 1],
    [2, 1, 2, 1],
  ],
  [
    [0, 0, 2, 2],
    [2, 0, 1, 1],
    [3, 0, 1, 1],
    [2, 1, 2, 1],
    [0, 2, 4, 1],
  ],
  [
    [0, 0, 2, 2],
    [2, 0, 1, 1],
    [3, 0, 1, 1],
    [2, 1, 2, 1],
    [0, 2, 2, 1],
    [2, 2, 2, 1],
  ],
];

const PORTRAIT: readonly (readonly Cell[])[] = [
  [[0, 0, 2, 3]],
  [
    [0, 0, 2, 2],
    [0, 2, 2, 2],
  ],
  [
    [0, 0, 2, 2],
    [0, 2, 1, 2],
    [1, 2, 1, 2],
  ],
  [
    [0, 0, 2, 2],
    [0, 2, 1, 1],
    [1, 2, 1, 1],
    [0, 3, 2, 1],
  ],
  [
    [0, 0, 2, 2],
    [0, 2, 1, 1],
    [1, 2, 1, 1],
    [0, 3, 1, 1],
    [1, 3, 1, 1],
  ],
  [
    [0, 0, 2, 2],
    [0, 2, 1, 1],
    [1, 2, 1, 1],
    [0, 3, 1, 1],
    [1, 3, 1, 1],
    [0, 4, 2, 1],
  ],
];

export type BentoTile = { kind: "picture"; index: number; media: SectionMedia | undefined } | { kind: "text"; fields: string[] };

/** The tiles: pictures first, then the items, at most six; with none, one empty picture tile. */
export function bentoTiles(media: readonly SectionMedia[], items: readonly string[]): BentoTile[] {
  const tiles: BentoTile[] = [
    ...media.map((m, index) => ({ kind: "picture" as const, index, media: m })),
    ...nonBlank(items).map((line) => ({ kind: "text" as const, fields: splitFields(line) })),
  ].slice(0, 6);
  return tiles.length ? tiles : [{ kind: "picture", index: -1, media: undefined }];
}

/**
 * The cell of each tile in the space: the layout row for the tile count, pictures in the largest
 * cells first (ties in the table's order), the text tiles in the cells left, in order.
 */
export function bentoCells(tiles: readonly BentoTile[], space: Rect, portrait: boolean, gap: number): Rect[] {
  const layout = (portrait ? PORTRAIT : LANDSCAPE)[Math.max(1, Math.min(6, tiles.length)) - 1];
  const cols = Math.max(...layout.map(([c, , w]) => c + w));
  const rows = Math.max(...layout.map(([, r, , h]) => r + h));
  const cw = (space.w - gap * (cols - 1)) / cols;
  const rh = (space.h - gap * (rows - 1)) / rows;
  const rects = layout.map(([c, r, w, h]) => ({
    x: space.x + c * (cw + gap),
    y: space.y + r * (rh + gap),
    w: w * cw + (w - 1) * gap,
    h: h * rh + (h - 1) * gap,
  }));
  const bySize = layout.map((_, i) => i).sort((a, b) => layout[b][2] * layout[b][3] - layout[a][2] * layout[a][3] || a - b);
  const pictures = tiles.filter((t) => t.kind === "picture").length;
  const taken = new Set(bySize.slice(0, pictures));
  const rest = layout.map((_, i) => i).filter((i) => !taken.has(i));
  let [p, t] = [0, 0];
  return tiles.map((tile) => rects[tile.kind === "picture" ? bySize[p++] : rest[t++]]);
}

export const drawBento: KindDrawer = (ctx, W, H, s, palette, c, box, env) => {
  const R = sectionState.R;
  const ts = 0.06 * R;
  const titled =
    headingLine(ctx, s, palette, anchorX(W, s.textAlign), box.y + 0.6 * ts, ts, s.textAlign, progress(c, 0, 0.5)) > 0;
  const top = titled ? box.y + 1.7 * ts : box.y;
  const space = { x: box.x, y: top, w: box.w, h: box.y + box.h - top };
  if (!(space.w > 0 && space.h > 0)) return;
  const m = Math.min(W, H);
  const tiles = bentoTiles(s.media, s.items);
  const cells = bentoCells(tiles, space, sectionState.portrait, 0.02 * m);
  const radius = m * Math.max(0.01, share(s.cardRadius, 0.03));
  tiles.forEach((tile, i) => {
    const r = cells[i];
    if (!(r.w > 0 && r.h > 0)) return;
    const st = blockEntrance(s, progress(c, 0.15 + 0.12 * i, 0.5), 0.06 * R);
    withEntrance(ctx, st, r.x + r.w / 2, r.y + r.h / 2, r, 0.1 * R, (g) => {
      if (tile.kind === "text") {
        cardPlate(g, r.x, r.y, r.w, r.h, radius, s.cardStyle === "frosted" ? "glass" : s.cardStyle, palette.card, palette, 0.35);
        textTile(g, tile.fields, r, s.font, palette.text, palette.dim);
        return;
      }
      mediaShadowPlate(g, s, r, radius);
      g.save();
      roundRectPath(g, r.x, r.y, r.w, r.h, radius);
      g.clip();
      const picture = mediaPicture(env, s, tile.index);
      if (picture) coverMedia(g, env, s, tile.index, picture, r);
      else drawMediaPlaceholder(g, r.x, r.y, r.w, r.h, radius, palette);
      const caption = tile.media?.caption ?? "";
      if (caption) {
        const size = Math.min(0.03 * R, 0.14 * r.h);
        const band = g.createLinearGradient(0, r.y + r.h - 4 * size, 0, r.y + r.h);
        band.addColorStop(0, "rgba(0,0,0,0)");
        band.addColorStop(1, "rgba(0,0,0,0.65)");
        g.fillStyle = band;
        g.fillRect(r.x, r.y + r.h - 4 * size, r.w, 4 * size);
        g.font = sectionFont(700, size, s.font);
        g.fillStyle = "#ffffff";
        g.textAlign = "left";
        g.fillText(caption, r.x + 0.8 * size, r.y + r.h - 1.3 * size);
      }
      g.restore();
      strokeHairline(g, r.x, r.y, r.w, r.h, radius, s);
    });
  });
};

function textTile(ctx: Ctx2D, fields: string[], r: Rect, font: string, text: string, dim: string): void {
  const R = sectionState.R;
  const [emoji = "", title = "", line = ""] = fields;
  const pad = 0.12 * Math.min(r.w, r.h);
  const es = Math.min(0.22 * r.w, 0.32 * r.h, 0.09 * R);
  const size = Math.min(0.1 * r.w, 0.16 * r.h, 0.048 * R);
  const width = r.w - 2 * pad;
  ctx.save();
  ctx.textAlign = "left";
  ctx.textBaseline = "middle";
  let y = r.y + pad;
  if (emoji) {
    ctx.font = emojiFont(es);
    ctx.fillStyle = text;
    ctx.fillText(emoji, r.x + pad, y + es / 2);
    y += 1.25 * es;
  }
  ctx.font = sectionFont(700, size, font);
  for (const l of title ? wrapText(ctx, title, width) : []) {
    fillTitleText(ctx, l, r.x + pad, y + 0.575 * size, text, 0, size);
    y += 1.15 * size;
  }
  if (line) {
    y += 0.25 * size;
    const ls = 0.72 * size;
    ctx.font = sectionFont(600, ls, font);
    ctx.fillStyle = dim;
    for (const l of wrapText(ctx, line, width)) {
      ctx.fillText(l, r.x + pad, y + 0.65 * ls);
      y += 1.3 * ls;
    }
  }
  ctx.restore();
}
