// A text overlay's words, lines and animated units, measured with the context's current font.
import { clamp01 } from "../../../base/math";
import { graphemes } from "../../../base/graphemes";
import type { UnitMode } from "../../text/anim";
import type { Ctx2D } from "../../types";

export interface AccentWord {
  word: string;
  accent: boolean;
}

/**
 * The words of one paragraph with the accent markup taken out: "*" opening a word starts the
 * accent, "*" closing one ends it after that word, and a lone "*" is a plain word.
 */
export function accentWords(paragraph: string): AccentWord[] {
  const out: AccentWord[] = [];
  let on = false;
  for (const raw of paragraph.split(/\s+/)) {
    if (!raw) continue;
    let word = raw;
    if (word.length > 1 && word.startsWith("*")) {
      on = true;
      word = word.slice(1);
    }
    let closes = false;
    if (word.length > 1 && word.endsWith("*")) {
      closes = true;
      word = word.slice(0, -1);
    }
    out.push({ word, accent: on });
    if (closes) on = false;
  }
  return out;
}

/** Measured width of a string drawn with `spacing` extra pixels after each character but the last. */
export function spacedWidth(ctx: Pick<Ctx2D, "measureText">, text: string, spacing: number): number {
  const n = spacing === 0 ? 0 : graphemes(text).length;
  return ctx.measureText(text).width + (n > 1 ? spacing * (n - 1) : 0);
}

export interface TextLine {
  words: AccentWord[];
  /** The words joined with single spaces. */
  text: string;
  width: number;
}

/** Greedy wrap of each paragraph; a word wider than the limit stands alone and overflows. */
export function layoutLines(ctx: Pick<Ctx2D, "measureText">, text: string, wrapWidth: number, spacing: number): TextLine[] {
  const lines: TextLine[] = [];
  for (const paragraph of text.split(/\r?\n/)) {
    let words: AccentWord[] = [];
    let line = "";
    let width = 0;
    for (const w of accentWords(paragraph)) {
      const candidate = line ? `${line} ${w.word}` : w.word;
      const candidateWidth = spacedWidth(ctx, candidate, spacing);
      if (!line || candidateWidth <= wrapWidth) {
        words.push(w);
        line = candidate;
        width = candidateWidth;
      } else {
        lines.push({ words, text: line, width });
        words = [w];
        line = w.word;
        width = spacedWidth(ctx, line, spacing);
      }
    }
    lines.push({ words, text: line, width });
  }
  return lines;
}

export interface AccentRun {
  text: string;
  accent: boolean;
  width: number;
}

/** What one animation step moves. x is the left edge, y the line's centre. */
export interface TextUnit {
  text: string;
  x: number;
  y: number;
  w: number;
  /** Entrance order (0 for every line unit). */
  index: number;
  line: number;
  accent: boolean;
  /** A line unit's consecutive same-accent pieces; a single piece otherwise. */
  runs: AccentRun[];
}

export interface LaidLine extends TextLine {
  /** Left edge and centre line in canvas pixels. */
  x: number;
  y: number;
}

export interface TextBlock {
  lines: LaidLine[];
  units: TextUnit[];
  /** Number of numbered units, at least 1. */
  count: number;
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface BlockGeometry {
  cx: number;
  cy: number;
  pitch: number;
  spacing: number;
  align: "left" | "center" | "right";
}

/** Places the lines about (cx, cy) and splits them into the units of `mode`. */
export function layoutBlock(ctx: Pick<Ctx2D, "measureText">, lines: TextLine[], mode: UnitMode, g: BlockGeometry): TextBlock {
  const width = Math.max(1, ...lines.map((l) => l.width));
  const height = g.pitch * lines.length;
  const left = g.cx - width / 2;
  const top = g.cy - height / 2;
  const s = g.spacing;
  const space = ctx.measureText(" ").width;
  const laid: LaidLine[] = lines.map((l, i) => ({
    ...l,
    x: g.align === "left" ? left : g.align === "right" ? g.cx + width / 2 - l.width : g.cx - l.width / 2,
    y: top + g.pitch * (i + 0.5),
  }));
  const units: TextUnit[] = [];
  let index = 0;
  laid.forEach((l, line) => {
    if (mode === "all") {
      const runs: AccentRun[] = [];
      l.words.forEach((w, k) => {
        const piece = k < l.words.length - 1 ? `${w.word} ` : w.word;
        const last = runs.at(-1);
        if (last && last.accent === w.accent) last.text += piece;
        else runs.push({ text: piece, accent: w.accent, width: 0 });
      });
      for (const r of runs) r.width = spacedWidth(ctx, r.text, s);
      units.push({ text: l.text, x: l.x, y: l.y, w: l.width, index: 0, line, accent: false, runs });
      return;
    }
    let x = l.x;
    for (const w of l.words) {
      if (mode === "word") {
        const ww = spacedWidth(ctx, w.word, s);
        units.push({
          text: w.word,
          x,
          y: l.y,
          w: ww,
          index: index++,
          line,
          accent: w.accent,
          runs: [{ text: w.word, accent: w.accent, width: ww }],
        });
        x += ww + space + s;
        continue;
      }
      for (const ch of graphemes(w.word)) {
        const cw = ctx.measureText(ch).width;
        units.push({
          text: ch,
          x,
          y: l.y,
          w: cw,
          index: index++,
          line,
          accent: w.accent,
          runs: [{ text: ch, accent: w.accent, width: cw }],
        });
        x += cw + s;
      }
      x += space + s;
    }
  });
  return { lines: laid, units, count: Math.max(1, index), left, top, width, height };
}

/** Stagger share of each unit mode: units start one after another over this share of the animation. */
export const staggerShare: Readonly<Record<UnitMode, number>> = { all: 0, word: 0.55, letter: 0.7 };

/** A unit's progress when the whole animation stands at p. */
export function staggered(p: number, index: number, count: number, share: number): number {
  return share === 0 ? p : clamp01((p - (index / count) * share) / (1 - share));
}
