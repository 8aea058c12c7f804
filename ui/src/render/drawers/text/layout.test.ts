import { describe, expect, it } from "vitest";
import { textEntrances } from "../../../model/elements/textLooks";
import { fakeContext } from "../../text/fakeContext";
import { textEntrance } from "./entrance";
import { accentWords, layoutBlock, layoutLines, staggered } from "./layout";

describe("accent markup", () => {
  const accented = (line: string) =>
    accentWords(line)
      .map((w) => (w.accent ? `[${w.word}]` : w.word))
      .join(" ");
  it.each([
    ["one *two* three", "one [two] three"],
    ["a * b", "a * b"],
    ["*open and on", "[open] [and] [on]"],
    ["x *from here to* y", "x [from] [here] [to] y"],
    ["closing* early", "closing early"],
    ["*x*", "[x]"],
    ["**", "[*]"],
    ["  spaced\tout  ", "spaced out"],
    ["", ""],
  ])("%j reads %j", (line, want) => {
    expect(accented(line)).toBe(want);
  });

  it("an accent stops at a line break but carries across a wrap", () => {
    // 10 px per character: "*one two" wraps after "one" at 40 px; the second paragraph is plain.
    const lines = layoutLines(fakeContext().ctx, "*one two\nthree", 40, 0);
    expect(lines.map((l) => l.words.map((w) => w.accent))).toEqual([[true], [true], [false]]);
  });
});

describe("line layout", () => {
  const ctx = fakeContext().ctx;
  it.each([
    ["one two three", 70, 0, ["one two", "three"]],
    ["one two three", 70, 2, ["one", "two", "three"]],
    ["a\n\nb", 100, 0, ["a", "", "b"]],
    ["x" + "w".repeat(30) + " y", 50, 0, ["x" + "w".repeat(30), "y"]],
  ])("%j at %i px, spacing %i", (text, width, spacing, want) => {
    expect(layoutLines(ctx, text, width, spacing).map((l) => l.text)).toEqual(want);
  });

  it("widths count the spacing between characters", () => {
    expect(layoutLines(ctx, "abc de", 999, 3)[0].width).toBe(60 + 3 * 5);
  });

  const geometry = { cx: 200, cy: 100, pitch: 20, spacing: 0, align: "center" as const };
  it.each([
    ["center", [175, 180]],
    ["left", [175, 175]],
    ["right", [175, 185]],
  ] as const)("%s alignment keeps the block centred and moves only the shorter line", (align, xs) => {
    const block = layoutBlock(ctx, layoutLines(ctx, "fivee\nfour", 999, 0), "all", { ...geometry, align });
    expect([block.left, block.width, block.top, block.height]).toEqual([175, 50, 80, 40]);
    expect(block.lines.map((l) => l.x)).toEqual(xs);
    expect(block.lines.map((l) => l.y)).toEqual([90, 110]);
  });

  it("line units carry their accent runs, each word followed by a space but the last", () => {
    const block = layoutBlock(ctx, layoutLines(ctx, "a *b c* d", 999, 0), "all", geometry);
    expect(block.units).toHaveLength(1);
    expect(block.units[0].runs.map((r) => [r.text, r.accent, r.width])).toEqual([
      ["a ", false, 20],
      ["b c ", true, 40],
      ["d", false, 10],
    ]);
    expect(block.units[0].accent).toBe(false);
  });

  it("word units are numbered across lines and stepped by a space plus the spacing", () => {
    const block = layoutBlock(ctx, layoutLines(ctx, "ab *c*\nde", 999, 2), "word", { ...geometry, spacing: 2 });
    expect(block.units.map((u) => [u.text, u.index, u.line, u.accent, u.w])).toEqual([
      ["ab", 0, 0, false, 22],
      ["c", 1, 0, true, 10],
      ["de", 2, 1, false, 22],
    ]);
    const [ab, c] = block.units;
    expect(c.x - ab.x).toBe(22 + 10 + 2);
    expect(block.count).toBe(3);
  });

  // Code points would split a toned thumb, a flag or a joined family into pieces drawn as boxes.
  it.each([
    ["a👍🏽b", ["a", "👍🏽", "b"]],
    ["🇫🇷🇩🇪", ["🇫🇷", "🇩🇪"]],
    ["👨‍👩‍👧 ok", ["👨‍👩‍👧", "o", "k"]],
    ["é", ["é"]],
  ])("letter units of %j are whole characters", (text, want) => {
    const block = layoutBlock(ctx, layoutLines(ctx, text, 999, 0), "letter", geometry);
    expect(block.units.map((u) => u.text)).toEqual(want);
    expect(block.units.map((u) => u.index)).toEqual(want.map((_, i) => i));
  });

  it("letters step by their own width plus the spacing, and a space more between words", () => {
    const block = layoutBlock(ctx, layoutLines(ctx, "ab c", 999, 3), "letter", { ...geometry, spacing: 3 });
    const xs = block.units.map((u) => u.x - block.units[0].x);
    expect(xs).toEqual([0, 13, 13 + 13 + 10 + 3]);
  });
});

describe("stagger", () => {
  it.each([
    // Whole lines move together.
    [0.3, 0, 1, 0, 0.3],
    // Five letters: the third starts at 0.28 and lands at 0.58.
    [0.28, 2, 5, 0.7, 0],
    [0.43, 2, 5, 0.7, 0.5],
    [0.58, 2, 5, 0.7, 1],
    [1, 4, 5, 0.7, 1],
    [0, 0, 5, 0.7, 0],
    [0.1, 0, 4, 0.55, 0.1 / 0.45],
  ])("p %f, unit %i of %i, share %f → %f", (p, i, n, k, want) => {
    expect(staggered(p, i, n, k)).toBeCloseTo(want, 9);
  });
});

describe("textEntrance", () => {
  const keys = textEntrances.map((e) => e.key);

  it.each(keys)("%s shows nothing at p 0 and lands at p 1", (key) => {
    expect(textEntrance(key, 0, 50, 3, 1.2).alpha).toBe(0);
    // −0 and 0 place a unit alike.
    const landed = Object.fromEntries(Object.entries(textEntrance(key, 1, 50, 3, 1.2)).map(([k, v]) => [k, v + 0]));
    // Wave keeps bobbing once landed; the exit cancels it (see the overlay tests).
    expect(landed).toEqual({ alpha: 1, dx: 0, dy: key === "wave" ? Math.sin(6 + 1.8) * 3 : 0, scale: 1, rot: 0, blur: 0 });
  });

  it("an unknown key animates nothing", () => {
    expect(textEntrance("spin", 0, 50, 0, 0)).toEqual({ alpha: 1, dx: 0, dy: 0, scale: 1, rot: 0, blur: 0 });
  });

  it.each([
    // Where each comes from, just after it starts.
    ["rise", "dy", 1],
    ["drop", "dy", -1],
    ["slide-left", "dx", 1],
    ["slide-right", "dx", -1],
    ["flip", "rot", 1],
    ["blur", "blur", 1],
    ["words", "blur", 1],
  ] as const)("%s starts with %s of sign %i", (key, field, sign) => {
    expect(Math.sign(textEntrance(key, 0.05, 50, 0, 0)[field])).toBe(sign);
  });

  it.each([
    ["pop", 0.2, { alpha: 0.6, scale: 0.3 + 0.7 * (1 + 2.70158 * -0.512 + 1.70158 * 0.64) }],
    ["marker", 0.5, { alpha: 0.5 }],
    ["glitch", 0.05, { alpha: 0 }],
    ["glitch", 0.06, { alpha: 1 }],
    ["typewriter", 0.001, { alpha: 1 }],
    ["blur", 0.5, { blur: 0.125 * 50 * 0.4, scale: 1.08 - 0.08 * 0.875 }],
  ] as const)("%s at %f", (key, p, want) => {
    const got = textEntrance(key, p, 50, 0, 0);
    for (const [field, value] of Object.entries(want)) expect(got[field as keyof typeof got]).toBeCloseTo(value, 9);
  });
});
