// The keystroke overlay: shortcuts as rows of key caps, and typed runs as caps, a caption bar
// or a typewriter line.
import type { KeystrokeStyle } from "../../model/style";
import { prefixLength } from "../camera/pointer";
import { fontSpec } from "../text/font";
import { roundRectPath } from "../text/path";
import type { Ctx2D, PointerKey } from "../types";

const MODIFIERS: readonly [bit: number, name: string][] = [
  [1, "Ctrl"],
  [2, "Alt"],
  [8, "Win"],
];
const MODIFIER_NAMES = new Set(["Ctrl", "Alt", "Shift", "Win"]);
const SHIFT = 4;
const COMMAND_MODS = 1 | 2 | 8;

/** A modifier press this close before the next press belongs to that press's chord. */
const CHORD_S = 0.35;
const RUN_GAP_S = 0.9;
const RUN_MAX = 24;
const FADE_IN_S = 0.09;
const FADE_OUT_S = 0.28;

const isPrintable = (k: PointerKey) => k.key.length === 1 || k.key === "Space";
const isTypingPress = (k: PointerKey) => (k.mods & COMMAND_MODS) === 0 && (isPrintable(k) || k.key === "Backspace");

/** Applied once when the drawing track is built, not per frame. */
export function filterKeysForMode(keys: readonly PointerKey[], mode: unknown): PointerKey[] {
  return keys.filter((k, i) => {
    const next = keys[i + 1];
    if (MODIFIER_NAMES.has(k.key) && next && next.t - k.t <= CHORD_S) return false;
    return !(mode === "control" && isTypingPress(k));
  });
}

export interface KeyItem {
  label: string;
  separator: boolean;
}

export interface KeyGroup {
  items: KeyItem[];
  /** The typed run's text; null for a chord. */
  text: string | null;
  start: number;
  end: number;
}

export function chordItems(press: PointerKey): KeyItem[] {
  const labels = MODIFIERS.filter(([bit]) => press.mods & bit).map(([, name]) => name);
  if (press.mods & SHIFT && (press.key.length !== 1 || labels.length > 0)) labels.push("Shift");
  if (!(MODIFIER_NAMES.has(press.key) && labels.length > 0)) labels.push(press.key);
  const items: KeyItem[] = [];
  labels.forEach((label, i) => {
    if (i > 0) items.push({ label: "+", separator: true });
    items.push({ label, separator: false });
  });
  return items;
}

function runText(run: readonly PointerKey[]): string {
  let text = "";
  for (const k of run) {
    if (k.key === "Space") text += " ";
    else if (k.key === "Backspace") text = text.slice(0, -1);
    else if (k.key.length === 1) text += k.mods & SHIFT ? k.key.toUpperCase() : k.key.toLowerCase();
  }
  return text;
}

/** The group shown at time t: the typed run or the chord of the last press within `hold`. */
export function activeKeyGroup(keys: readonly PointerKey[], t: number, hold: number): KeyGroup | null {
  const last = prefixLength(keys.length, (i) => keys[i].t <= t) - 1;
  if (last < 0 || t - keys[last].t > hold) return null;
  const a = keys[last];
  if (!isTypingPress(a)) return { items: chordItems(a), text: null, start: a.t, end: a.t };
  let first = last;
  while (
    first > 0 &&
    last - first + 1 < RUN_MAX &&
    isTypingPress(keys[first - 1]) &&
    keys[first].t - keys[first - 1].t <= RUN_GAP_S
  )
    first--;
  const text = runText(keys.slice(first, last + 1));
  if (text === "") return null;
  const items = [...text].map((ch) => ({ label: ch === " " ? "␣" : ch, separator: false }));
  return { items, text, start: keys[first].t, end: a.t };
}

interface KeyTheme {
  cap: string;
  text: string;
  stroke: string;
  shadow: string | null;
  plus: string;
}

const THEMES: Record<"dark" | "light" | "outline", KeyTheme> = {
  dark: {
    cap: "rgba(17, 17, 17, 0.92)",
    text: "#f2f0e9",
    stroke: "rgba(255,255,255,0.14)",
    shadow: "rgba(0,0,0,0.45)",
    plus: "rgba(242,240,233,0.9)",
  },
  light: {
    cap: "rgba(253, 252, 250, 0.96)",
    text: "#141414",
    stroke: "rgba(19,19,19,0.12)",
    shadow: "rgba(0,0,0,0.28)",
    plus: "rgba(253,252,250,0.95)",
  },
  outline: {
    cap: "rgba(20, 20, 20, 0.28)",
    text: "#ffffff",
    stroke: "rgba(255,255,255,0.75)",
    shadow: null,
    plus: "rgba(255,255,255,0.9)",
  },
};

export function keyTheme(theme: unknown): KeyTheme {
  return theme === "light" || theme === "outline" ? THEMES[theme] : THEMES.dark;
}

interface Area {
  x: number;
  y: number;
  w: number;
  h: number;
}

/**
 * Left and top of a box of the given size in its cell, nudged and kept 4 px inside the area.
 * A box wider than the area takes the lower bound: its left edge stays 4 px in.
 */
function place(area: Area, settings: KeystrokeStyle, boxW: number, boxH: number): [number, number] {
  const { x, y, w, h } = area;
  const e = 0.045 * h;
  const code = typeof settings.position === "string" ? settings.position : "";
  const col = code[1];
  const row = code[0];
  let left = col === "l" ? x + e : col === "r" ? x + w - e - boxW : x + (w - boxW) / 2;
  let top = row === "t" ? y + e : row === "b" ? y + h - e - boxH : y + (h - boxH) / 2;
  left += settings.offsetX * w;
  top += settings.offsetY * h;
  left = Math.max(x + 4, Math.min(left, x + w - boxW - 4));
  top = Math.max(y + 4, Math.min(top, y + h - boxH - 4));
  return [left, top];
}

/** Fills the current path with the cap fill under the theme's shadow, then strokes it without. */
function paintCap(ctx: Ctx2D, theme: KeyTheme, c: number): void {
  if (theme.shadow) {
    ctx.shadowColor = theme.shadow;
    ctx.shadowBlur = 0.22 * c;
    ctx.shadowOffsetX = 0;
    ctx.shadowOffsetY = 0.07 * c;
  }
  ctx.fillStyle = theme.cap;
  ctx.fill();
  ctx.shadowColor = "rgba(0,0,0,0)";
  ctx.shadowBlur = 0;
  ctx.shadowOffsetY = 0;
  ctx.strokeStyle = theme.stroke;
  ctx.lineWidth = Math.max(1, 0.045 * c);
  ctx.stroke();
}

/** The face a group is written in: a typed line or a row of key caps; its size is `scale` × the cap size. */
export function keystrokeFace(
  group: KeyGroup,
  settings: KeystrokeStyle,
): { typed: boolean; weight: number; key: string; scale: number } {
  if (group.text === null || settings.mode === "control" || settings.textStyle === "caps")
    return { typed: false, weight: 800, key: "manrope", scale: 0.46 };
  return settings.textStyle === "typewriter"
    ? { typed: true, weight: 600, key: "mono", scale: 0.5 }
    : { typed: true, weight: 700, key: "manrope", scale: 0.46 };
}

function typedLine(ctx: Ctx2D, text: string, t: number, area: Area, settings: KeystrokeStyle, theme: KeyTheme, c: number): void {
  const typewriter = settings.textStyle === "typewriter";
  ctx.textAlign = "left";
  ctx.textBaseline = "middle";
  const caret = typewriter && Math.floor(t * 2) % 2 === 0;
  const p = (typewriter ? 0.42 : 0.5) * c;
  const b = (typewriter ? 1.05 : 1) * c;
  const j = ctx.measureText(typewriter ? `${text}|` : text).width;
  const B = Math.min(area.w - 16, j + 2 * p);
  const [left, top] = place(area, settings, B, b);
  const radius = (typewriter ? 0.16 : 0.5) * b;
  roundRectPath(ctx, left, top, B, b, radius);
  paintCap(ctx, theme, c);
  ctx.clip();
  // A line longer than the box scrolls so its newest characters stay in view.
  const overflow = Math.max(0, j + 2 * p - B);
  ctx.fillStyle = theme.text;
  ctx.fillText(caret ? `${text}|` : text, left + p - overflow, top + 0.54 * b);
}

/** Draws the group in force at time t inside the card area (x, y, w, h). */
export function drawKeystrokes(
  ctx: Ctx2D,
  keys: readonly PointerKey[],
  t: number,
  x: number,
  y: number,
  w: number,
  h: number,
  settings: KeystrokeStyle,
): void {
  if (keys.length === 0) return;
  const hold = settings.duration;
  const group = activeKeyGroup(keys, t, hold);
  if (!group) return;
  const age = t - group.start;
  const since = t - group.end;
  let m = age < FADE_IN_S ? age / FADE_IN_S : 1;
  if (since > hold - FADE_OUT_S) m = Math.min(m, Math.max(0, (hold - since) / FADE_OUT_S));
  m *= settings.opacity;
  if (m <= 0.01) return;

  const theme = keyTheme(settings.theme);
  const c = Math.max(14, settings.size * h);
  const area = { x, y, w, h };
  const face = keystrokeFace(group, settings);
  ctx.save();
  ctx.globalAlpha *= m;
  ctx.font = fontSpec(face.weight, face.scale * c, face.key);
  if (group.text !== null && face.typed) {
    typedLine(ctx, group.text, t, area, settings, theme, c);
    ctx.restore();
    return;
  }

  const p = 0.34 * c;
  const g = 0.22 * c;
  const widths = group.items.map((item) =>
    item.separator ? ctx.measureText("+").width + g : Math.max(c, ctx.measureText(item.label).width + 2 * p),
  );
  const W = widths.reduce((sum, v) => sum + v, 0) + g * (widths.length - 1);
  const [startX, restTop] = place(area, settings, W, c);
  // While appearing the row rises into place.
  const top = restTop + (1 - Math.min(1, age / FADE_IN_S)) * 0.35 * c;
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  let left = startX;
  group.items.forEach((item, i) => {
    const width = widths[i];
    const mid = left + width / 2;
    if (item.separator) {
      ctx.fillStyle = theme.plus;
      ctx.fillText("+", mid, top + 0.54 * c);
    } else {
      roundRectPath(ctx, left, top, width, c, 0.26 * c);
      paintCap(ctx, theme, c);
      ctx.fillStyle = theme.text;
      ctx.fillText(item.label, mid, top + 0.54 * c);
    }
    left += width + g;
  });
  ctx.restore();
}
