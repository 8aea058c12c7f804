import { describe, expect, it } from "vitest";
import { defaultStyle, type KeystrokeStyle } from "../../model/style";
import { drawRecorded, type Call } from "../../testing/recordingContext";
import type { PointerKey } from "../types";
import { activeKeyGroup, drawKeystrokes, filterKeysForMode } from "./keystrokes";

const CTRL = 1;
const ALT = 2;
const SHIFT = 4;
const WIN = 8;
const press = (t: number, key: string, mods = 0): PointerKey => ({ t, key, mods });
/** One press per character (or named key), `gap` seconds apart from `start`. */
const typed = (keys: string[], start = 1, gap = 0.1): PointerKey[] => keys.map((k, i) => press(start + i * gap, k));

/** What is shown just after the last press, after the mode's filter. */
function shown(keys: PointerKey[], mode: string): string | null {
  const filtered = filterKeysForMode(keys, mode);
  const last = keys[keys.length - 1].t;
  const group = activeKeyGroup(filtered, last + 0.01, 1.8);
  return group ? group.items.map((i) => i.label).join(" ") : null;
}

describe("the group shown", () => {
  it.each<[string, PointerKey[], string, string | null]>([
    ["hello and two Backspaces", typed([..."hello", "Backspace", "Backspace"]), "text", "h e l"],
    ["only Backspaces", typed(["Backspace", "Backspace"]), "all", null],
    [
      "30 quick letters keep the last 24",
      typed([..."abcdefghijklmnopqrstuvwxyz0123"]),
      "text",
      [..."ghijklmnopqrstuvwxyz0123"].join(" "),
    ],
    ["a run broken by a pause", [...typed([..."ab"]), ...typed([..."cd"], 2.5)], "text", "c d"],
    ["Ctrl 0.2 s before Ctrl+S", [press(1, "Ctrl", CTRL), press(1.2, "S", CTRL)], "control", "Ctrl + S"],
    ["a lone Ctrl", [press(1, "Ctrl", CTRL)], "control", "Ctrl"],
    ["Shift+A in control", [press(1, "A", SHIFT)], "control", null],
    ["Shift+A in all", [press(1, "A", SHIFT)], "all", "A"],
    ["Shift+a in text", [press(1, "a", SHIFT)], "text", "A"],
    ["abc in control", typed([..."abc"]), "control", null],
    ["Ctrl+C in control", [...typed([..."abc"]), press(1.5, "C", CTRL)], "control", "Ctrl + C"],
    ["Ctrl+Alt+Win+Shift+Tab", [press(1, "Tab", CTRL | ALT | WIN | SHIFT)], "control", "Ctrl + Alt + Win + Shift + Tab"],
    ["Ctrl+Shift+S", [press(1, "S", CTRL | SHIFT)], "control", "Ctrl + Shift + S"],
    ["Shift+Tab", [press(1, "Tab", SHIFT)], "control", "Shift + Tab"],
    ["a lone Shift once", [press(1, "Shift", SHIFT)], "all", "Shift"],
    ["Space as ␣", typed([..."a", "Space", "b"]), "text", "a ␣ b"],
  ])("%s", (_name, keys, mode, want) => {
    expect(shown(keys, mode)).toBe(want);
  });

  it("a run's text, start and end", () => {
    expect(activeKeyGroup(typed([..."hi"], 3, 0.2), 3.3, 1.8)).toMatchObject({ text: "hi", start: 3, end: 3.2 });
    expect(activeKeyGroup(typed([..."hi"], 3, 0.2), 2.9, 1.8)).toBeNull();
    expect(activeKeyGroup(typed([..."hi"], 3, 0.2), 5.01, 1.8)).toBeNull();
  });
});

const settings = (change: Partial<KeystrokeStyle> = {}): KeystrokeStyle => ({ ...defaultStyle().keystrokes, ...change });
const CARD = [100, 50, 1280, 720] as const;
const draw = (keys: PointerKey[], t: number, change: Partial<KeystrokeStyle> = {}): Call[] =>
  drawRecorded((ctx) => drawKeystrokes(ctx, keys, t, ...CARD, settings(change)));
const alphaOf = (calls: Call[]) => calls.find((c) => c.name === "globalAlpha=")?.args[0];

describe("drawKeystrokes", () => {
  const chord = [press(10, "S", CTRL)];

  it.each([
    [10.045, 0.5],
    [10.09, 1],
    [11.52, 1],
    [11.66, 0.5],
  ])("a chord at 10.0 held 1.8 s has alpha %f at %f", (t, alpha) => {
    expect(alphaOf(draw(chord, t))).toBeCloseTo(alpha, 9);
  });

  it.each([9.99, 11.8, 11.81])("draws nothing at %f", (t) => {
    expect(draw(chord, t)).toEqual([]);
  });

  it("scales its alpha by the opacity", () => {
    expect(alphaOf(draw(chord, 11, { opacity: 0.4 }))).toBeCloseTo(0.4, 9);
  });

  // The caps' corners are arcTo calls: their x range is the row's.
  const rowSpan = (calls: Call[]) => {
    const xs = calls.filter((c) => c.name === "arcTo").map((c) => c.args[0] as number);
    return [Math.min(...xs), Math.max(...xs)];
  };

  it.each<[string, Partial<KeystrokeStyle>, "left" | "right", number]>([
    ["br nudged right", { position: "br", offsetX: 0.4 }, "right", 100 + 1280 - 4],
    ["tl nudged left", { position: "tl", offsetX: -0.4 }, "left", 100 + 4],
  ])("the caps row stays in the card: %s", (_name, change, side, edge) => {
    const [left, right] = rowSpan(draw(chord, 11, change));
    expect(side === "left" ? left : right).toBeCloseTo(edge, 9);
  });

  it("a row wider than the card keeps its left edge 4 px in", () => {
    const keys = typed([..."abcdefghijklmnopqrstuvwx"], 1, 0.05);
    const calls = drawRecorded((ctx) =>
      drawKeystrokes(ctx, keys, 2.2, 0, 0, 200, 400, settings({ mode: "all", position: "br" })),
    );
    expect(rowSpan(calls)[0]).toBeCloseTo(4, 9);
  });

  it.each([
    [10.2, true],
    [10.7, false],
  ])("the typewriter's caret at %f shown: %s", (t, caret) => {
    const keys = typed([..."ok"], 10, 0.05);
    const text = draw(keys, t, { mode: "text", textStyle: "typewriter" }).find((c) => c.name === "fillText")!.args[0];
    expect(text).toBe(caret ? "ok|" : "ok");
  });

  it("a long caption bar scrolls to keep its newest characters in the box", () => {
    const keys = typed([..."abcdefghijklmnopqrstuvwx"], 1, 0.05);
    const calls = drawRecorded((ctx) =>
      drawKeystrokes(ctx, keys, 2.2, 0, 0, 100, 400, settings({ mode: "text", textStyle: "bar" })),
    );
    const [text, x] = calls.find((c) => c.name === "fillText")!.args as [string, number];
    // The recording context measures half the font size (10.1 px) per character.
    const c = Math.max(14, 0.055 * 400);
    const textWidth = text.length * 10.1 * 0.5;
    // The box is the card less 16 px, centred: its right edge 8 px in.
    expect(textWidth).toBeGreaterThan(100);
    expect(x + textWidth).toBeCloseTo(100 - 8 - 0.5 * c, 9);
    expect(calls.some((call) => call.name === "clip")).toBe(true);
  });

  it.each([
    ["dark", "rgba(17, 17, 17, 0.92)", true],
    ["light", "rgba(253, 252, 250, 0.96)", true],
    ["outline", "rgba(20, 20, 20, 0.28)", false],
    ["neon", "rgba(17, 17, 17, 0.92)", true],
  ])("theme %s fills caps with %s (shadow %s)", (theme, fill, shadow) => {
    const calls = draw(chord, 11, { theme });
    expect(calls.find((c) => c.name === "fillStyle=")?.args[0]).toBe(fill);
    expect(calls.some((c) => c.name === "shadowBlur=" && (c.args[0] as number) > 0)).toBe(shadow);
  });

  it("typed runs stay caps in control mode and with the caps style", () => {
    const keys = typed([..."ab"], 10, 0.05);
    const capLabels = (change: Partial<KeystrokeStyle>) =>
      draw(keys, 10.5, change)
        .filter((c) => c.name === "fillText")
        .map((c) => c.args[0]);
    expect(capLabels({ mode: "all", textStyle: "caps" })).toEqual(["a", "b"]);
    expect(capLabels({ mode: "all", textStyle: "bar" })).toEqual(["ab"]);
  });
});
