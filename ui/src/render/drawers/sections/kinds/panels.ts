// Compare, feature cards and shortcut: words on plates and keycaps.
import { easeOutBack, easeOutCubic } from "../../../../base/easing";
import { drawBlurred } from "../../../filterLayer";
import { roundRectPath } from "../../../text/path";
import { wrapText } from "../../../text/wrap";
import type { Ctx2D } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { fillTitleText, sectionEntrance } from "../motion";
import { sectionState } from "../state";
import {
  EMOJI_FAMILIES,
  anchorX,
  contrastColour,
  isLightPalette,
  mod,
  mulAlpha,
  rgba,
  sectionFont,
  splitFields,
  unit,
  type SectionPalette,
} from "../util";
import { cardPlate, headingText, headingParagraph, nonBlank, popAbout, progress, scaleAbout, wholeEntrance } from "./common";

/** The kinds' own plates: frosting is kept for the card behind the content. */
const plateStyle = (style: string) => (style === "frosted" ? "glass" : style);
const plateRadius = (W: number, H: number, cardRadius: number) =>
  Math.min(W, H) * Math.max(0.01, Number.isFinite(cardRadius) ? cardRadius : 0.03);

export const drawCompare: KindDrawer = (ctx, W, H, s, palette, c, B) => {
  const R = sectionState.R;
  const ts = 0.065 * R;
  let top = B.y;
  if (s.title) {
    headingText(ctx, s, palette, s.title, W / 2, B.y + 0.6 * ts, ts, "center", progress(c, 0, 0.5));
    top = B.y + 1.7 * ts;
  }
  const space = B.y + B.h - top;
  const portrait = sectionState.portrait;
  const gap = portrait ? 0.05 * R : 0.06 * B.w;
  const cw = portrait ? B.w : (B.w - gap) / 2;
  const ch = portrait ? (space - gap) / 2 : space;
  const heads = [s.heads[0], s.heads[1]];
  const lists = [nonBlank(s.items), nonBlank(s.items2)];
  const radius = plateRadius(W, H, s.cardRadius);
  const hs = 0.05 * R;
  const i = 0.04 * R;
  for (let k = 0; k < 2; k++) {
    const p = easeOutCubic(progress(c, 0.1 + 0.2 * k, 0.6));
    if (!(p > 0)) continue;
    const left = portrait ? B.x : B.x + k * (cw + gap);
    const y = (portrait ? top + k * (ch + gap) : top) + (1 - p) * 0.04 * R;
    const tone = k === 0 ? rgba(palette.text, 0.45) : palette.accent;
    ctx.save();
    mulAlpha(ctx, p);
    cardPlate(ctx, left, y, cw, ch, radius, plateStyle(s.cardStyle), palette.card, palette, 0.35);
    if (cw > 0 && ch > 0) {
      ctx.save();
      roundRectPath(ctx, left, y, cw, ch, radius);
      ctx.clip();
      ctx.fillStyle = tone;
      ctx.fillRect(left, y, cw, Math.max(3, 0.008 * R));
      ctx.restore();
    }
    ctx.font = sectionFont(700, hs, s.font);
    ctx.textAlign = "left";
    fillTitleText(ctx, heads[k], left + 0.08 * cw, y + 1.5 * hs, palette.text, 0, hs);
    ctx.font = sectionFont(600, i, s.font);
    let iy = y + 2.9 * hs;
    lists[k].forEach((item, m) => {
      const lines = wrapText(ctx, item, 0.8 * cw - 1.5 * i);
      const q = progress(c, 0.45 + 0.2 * k + 0.22 * m, 0.5);
      if (q > 0) {
        const ix = left + 0.08 * cw + 0.45 * i;
        ctx.save();
        popAbout(ctx, q, ix, iy);
        ctx.beginPath();
        ctx.arc(ix, iy, 0.45 * i, 0, 2 * Math.PI);
        ctx.fillStyle = k === 1 ? rgba(palette.accent, 0.2) : rgba(palette.text, 0.1);
        ctx.fill();
        ctx.beginPath();
        const d = 0.16 * i;
        if (k === 1) {
          ctx.moveTo(ix - 0.18 * i, iy);
          ctx.lineTo(ix - 0.04 * i, iy + 0.14 * i);
          ctx.lineTo(ix + 0.2 * i, iy - 0.13 * i);
        } else {
          ctx.moveTo(ix - d, iy - d);
          ctx.lineTo(ix + d, iy + d);
          ctx.moveTo(ix + d, iy - d);
          ctx.lineTo(ix - d, iy + d);
        }
        ctx.strokeStyle = k === 1 ? palette.accent : rgba(palette.text, 0.6);
        ctx.lineWidth = Math.max(1.5, 0.1 * i);
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        ctx.stroke();
        ctx.fillStyle = k === 1 ? palette.text : palette.dim;
        ctx.textAlign = "left";
        lines.forEach((line, n) => ctx.fillText(line, ix + i, iy + n * 1.2 * i));
        ctx.restore();
      }
      iy += Math.max(1.7 * i, lines.length * 1.2 * i + 0.5 * i);
    });
    ctx.restore();
  }
  const vs = easeOutBack(progress(c, 0.5, 0.4));
  if (vs > 0) {
    const r = 0.045 * R;
    const [cx, cy] = portrait ? [B.x + B.w / 2, top + ch + gap / 2] : [W / 2, top + ch / 2];
    ctx.save();
    mulAlpha(ctx, unit(vs));
    scaleAbout(ctx, cx, cy, vs);
    ctx.save();
    ctx.shadowColor = "rgba(0,0,0,0.35)";
    ctx.shadowBlur = 0.6 * r;
    ctx.shadowOffsetY = 0.15 * r;
    ctx.beginPath();
    ctx.arc(cx, cy, r, 0, 2 * Math.PI);
    ctx.fillStyle = palette.accent;
    ctx.fill();
    ctx.restore();
    ctx.font = sectionFont(700, 0.8 * r, s.font);
    ctx.textAlign = "center";
    ctx.fillStyle = contrastColour(palette.accent);
    ctx.fillText("VS", cx, cy);
    ctx.restore();
  }
};

export interface GridCell {
  x: number;
  y: number;
  w: number;
  h: number;
}

/**
 * n cells in rows of `columns` over the box from `top`, each row's cells centred across it and
 * the grid centred in the height left: the layout of feature cards and number cards.
 */
export function cellGrid(
  n: number,
  columns: number,
  x: number,
  width: number,
  top: number,
  space: number,
  gap: number,
  cellH: (w: number, rows: number) => number,
): GridCell[] {
  const rows = Math.ceil(n / columns);
  const w = (width - gap * (columns - 1)) / columns;
  const h = Math.max(0, Math.min((space - gap * (rows - 1)) / rows, cellH(w, rows)));
  const y0 = top + (space - (rows * h + gap * (rows - 1))) / 2;
  const cells: GridCell[] = [];
  for (let k = 0; k < n; k++) {
    const row = Math.floor(k / columns);
    const inRow = Math.min(columns, n - row * columns);
    const rowLeft = x + (width - (inRow * w + gap * (inRow - 1))) / 2;
    cells.push({ x: rowLeft + (k % columns) * (w + gap), y: y0 + row * (h + gap), w, h });
  }
  return cells;
}

/** Columns of the feature cards: two when three or more would be too narrow in one row (or in portrait). */
export function cardColumns(n: number, boxW: number, gap: number, R: number, portrait: boolean): number {
  const oneRow = (boxW - gap * (n - 1)) / n;
  return n >= 3 && (portrait || oneRow < 0.3 * R) ? 2 : n;
}

/** Draws with the entrance's alpha, offsets and scale about (cx, cy), and its blur through a layer. */
function withEntrance(ctx: Ctx2D, key: string, p: number, size: number, cell: GridCell, draw: (g: Ctx2D) => void): void {
  const st = sectionEntrance(key, p, size);
  if (!(st.alpha > 0.003)) return;
  ctx.save();
  mulAlpha(ctx, st.alpha);
  ctx.translate(st.dx, st.dy);
  scaleAbout(ctx, cell.x + cell.w / 2, cell.y + cell.h / 2, st.scale);
  const blur = Math.round(st.blur * 10) / 10;
  if (blur > 0.3)
    drawBlurred(ctx, sectionState.env ?? undefined, {
      radiusPx: blur,
      bounds: { x: cell.x, y: cell.y, w: cell.w, h: cell.h },
      shadowPx: 0.2 * cell.h,
      draw,
    });
  else draw(ctx);
  ctx.restore();
}

export const drawCards: KindDrawer = (ctx, W, H, s, palette, c, B) => {
  const R = sectionState.R;
  const ts = 0.065 * R;
  let top = B.y;
  if (s.title) {
    headingParagraph(
      ctx,
      s,
      palette,
      s.title,
      anchorX(W, s.textAlign),
      B.y + 0.7 * ts,
      ts,
      B.w,
      s.textAlign,
      progress(c, 0, 0.6),
      1.1,
    );
    top = B.y + 1.9 * ts;
  }
  const items = nonBlank(s.items).slice(0, 4);
  const n = Math.max(1, items.length);
  const g = 0.03 * Math.min(W, H);
  const columns = cardColumns(n, B.w, g, R, sectionState.portrait);
  const cells = cellGrid(n, columns, B.x, B.w, top, B.y + B.h - top, g, (w, rows) => (rows === 1 ? 1.15 : 0.9) * w);
  const radius = plateRadius(W, H, s.cardRadius);
  const key = wholeEntrance(s.anim, "pop");
  cells.forEach((cell, k) => {
    const [emoji, title, line] = [0, 1, 2].map((f) => splitFields(items[k] ?? "")[f] ?? "");
    const bob = s.motion ? Math.sin(1.1 * c + 1.3 * k) * 0.008 * cell.h : 0;
    const at = { ...cell, y: cell.y + bob };
    withEntrance(ctx, key, progress(c, 0.25 + 0.18 * k, 0.55), 0.08 * R, at, (g2) =>
      drawFeatureCard(g2, at, emoji, title, line, s.cardStyle, radius, palette, s.font, R),
    );
  });
};

function drawFeatureCard(
  ctx: Ctx2D,
  cell: GridCell,
  emoji: string,
  title: string,
  line: string,
  style: string,
  radius: number,
  palette: SectionPalette,
  font: string,
  R: number,
): void {
  const { x, y, w, h } = cell;
  cardPlate(ctx, x, y, w, h, radius, plateStyle(style), palette.card, palette, 0.35);
  const pad = 0.1 * w;
  const side = Math.min(0.3 * w, 0.11 * R);
  if (!(side > 0)) return;
  roundRectPath(ctx, x + pad, y + pad, side, side, 0.28 * side);
  ctx.fillStyle = rgba(palette.accent, 0.16);
  ctx.fill();
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  if (emoji) {
    ctx.font = `400 ${(0.58 * side).toFixed(1)}px ${EMOJI_FAMILIES}`;
    ctx.fillStyle = palette.text;
    ctx.fillText(emoji, x + pad + side / 2, y + pad + side / 2);
  }
  ctx.textAlign = "left";
  const ts = Math.min(0.11 * w, 0.05 * R);
  let ty = y + pad + side + 0.9 * ts;
  ctx.font = sectionFont(700, ts, font);
  for (const l of title ? wrapText(ctx, title, w - 2 * pad) : []) {
    fillTitleText(ctx, l, x + pad, ty, palette.text, 0, ts);
    ty += 1.15 * ts;
  }
  const ls = 0.72 * ts;
  ty += 0.35 * ls;
  ctx.font = sectionFont(600, ls, font);
  ctx.fillStyle = palette.dim;
  for (const l of line ? wrapText(ctx, line, w - 2 * pad) : []) {
    ctx.fillText(l, x + pad, ty);
    ty += 1.3 * ls;
  }
}

export interface KeycapColours {
  base: string;
  face: [string, string];
  edge: string;
  label: string;
}

export function keycapColours(palette: SectionPalette): KeycapColours {
  return isLightPalette(palette)
    ? { base: "#c9c6bd", face: ["#ffffff", "#eeece6"], edge: "rgba(255,255,255,0.9)", label: "#141414" }
    : { base: "#08080a", face: ["#34353d", "#1f2026"], edge: "rgba(255,255,255,0.16)", label: "#f2f2f4" };
}

/** How far key j of row y is pressed at content time c: a 0.32 s dip peaking 0.16 s after each press, every 3.5 s. */
export function keyPress(c: number, row: number, j: number): number {
  const p0 = 0.6 + 0.2 * row + 0.16 * j;
  if (c < p0) return 0;
  return 1 - unit(Math.abs(mod(c - p0, 3.5) - 0.16) / 0.16);
}

export interface ShortcutRow {
  keys: string[];
  label: string;
}

/** Rows of "Ctrl + Shift + R | what it does", at most six; none shows Ctrl, Shift and R unlabelled. */
export function shortcutRows(items: readonly string[]): ShortcutRow[] {
  const rows = nonBlank(items)
    .slice(0, 6)
    .map((item) => {
      const [keys, ...rest] = item.split("|");
      return {
        keys: keys
          .split("+")
          .map((k) => k.trim())
          .filter((k) => k !== ""),
        label: rest.join("|").trim(),
      };
    });
  return rows.length > 0 ? rows : [{ keys: ["Ctrl", "Shift", "R"], label: "" }];
}

function drawKeycap(
  ctx: Ctx2D,
  x: number,
  y: number,
  w: number,
  h: number,
  name: string,
  press: number,
  colours: KeycapColours,
  accent: string,
  fontPx: number,
  font: string,
): void {
  const r = 0.22 * h;
  roundRectPath(ctx, x, y + 0.12 * h, w, h, r);
  ctx.fillStyle = colours.base;
  ctx.fill();
  const fy = y + 0.7 * 0.12 * h * press;
  ctx.save();
  ctx.shadowColor = "rgba(0,0,0,0.3)";
  ctx.shadowBlur = 0.15 * h;
  ctx.shadowOffsetY = 0.05 * h;
  const face = ctx.createLinearGradient(0, fy, 0, fy + h);
  face.addColorStop(0, colours.face[0]);
  face.addColorStop(1, colours.face[1]);
  roundRectPath(ctx, x, fy, w, h, r);
  ctx.fillStyle = face;
  ctx.fill();
  ctx.restore();
  ctx.lineWidth = 1;
  ctx.strokeStyle = colours.edge;
  ctx.stroke();
  ctx.font = sectionFont(700, fontPx, font);
  ctx.textAlign = "center";
  ctx.fillStyle = colours.label;
  ctx.fillText(name, x + w / 2, fy + h / 2);
  if (press > 0.01) {
    ctx.save();
    mulAlpha(ctx, press);
    ctx.strokeStyle = accent;
    ctx.lineWidth = Math.max(1.5, 0.05 * h);
    ctx.stroke();
    ctx.restore();
  }
}

export const drawShortcut: KindDrawer = (ctx, W, _H, s, palette, c, B) => {
  const R = sectionState.R;
  const ts = 0.065 * R;
  let top = B.y;
  if (s.title) {
    headingText(ctx, s, palette, s.title, anchorX(W, s.textAlign), B.y + 0.6 * ts, ts, s.textAlign, progress(c, 0, 0.5));
    top = B.y + 1.8 * ts;
  }
  const rows = shortcutRows(s.items);
  const space = B.y + B.h - top;
  const single = rows.length === 1;
  const rowH = Math.max(0, Math.min(space / rows.length, R * (single ? 0.24 : sectionState.portrait ? 0.2 : 0.14)));
  const g = (single ? 0.6 : 0.55) * rowH;
  const k = 0.42 * g;
  const colours = keycapColours(palette);
  const y0 = top + (space - rowH * rows.length) / 2;
  rows.forEach((row, ri) => {
    const q = progress(c, 0.15 + 0.2 * ri, 0.5);
    if (!(q > 0)) return;
    const e = easeOutCubic(q);
    ctx.save();
    mulAlpha(ctx, e);
    ctx.translate(0, (1 - e) * 0.03 * R);
    ctx.font = sectionFont(700, k, s.font);
    const widths = row.keys.map((name) => Math.max(1.15 * g, ctx.measureText(name).width + 1.6 * k));
    const keysW = widths.reduce((a, b) => a + b, 0) + 1.4 * k * (widths.length - 1);
    ctx.font = sectionFont(600, k, s.font);
    const labelW = row.label ? ctx.measureText(row.label).width : 0;
    const beside = keysW + (row.label ? 1.6 * k + labelW : 0);
    const under = beside > 0.98 * W;
    const rowW = under ? keysW : beside;
    const placed = under || single ? "center" : s.textAlign;
    const left = placed === "left" ? B.x : placed === "right" ? B.x + B.w - rowW : (W - rowW) / 2;
    const cy = y0 + rowH * (ri + 0.5) - (under ? 0.6 * k : 0);
    let x = left;
    row.keys.forEach((name, j) => {
      drawKeycap(ctx, x, cy - g / 2, widths[j], g, name, keyPress(c, ri, j), colours, palette.accent, k, s.font);
      x += widths[j];
      if (j < row.keys.length - 1) {
        ctx.font = sectionFont(700, k, s.font);
        ctx.textAlign = "center";
        ctx.fillStyle = palette.dim;
        ctx.fillText("+", x + 0.7 * k, cy);
        x += 1.4 * k;
      }
    });
    if (row.label) {
      ctx.font = sectionFont(600, k, s.font);
      ctx.textAlign = under ? "center" : "left";
      const [lx, ly] = under ? [left + keysW / 2, cy + g / 2 + 1.3 * k] : [x + 1.6 * k, cy];
      fillTitleText(ctx, row.label, lx, ly, palette.text, 0, k);
    }
    ctx.restore();
  });
};
