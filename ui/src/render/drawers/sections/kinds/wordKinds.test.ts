import { afterEach, describe, expect, it } from "vitest";
import type { Section } from "../../../../model/elements/section";
import { sectionFromTemplate, sectionTemplate, sectionTemplates } from "../../../../model/sectionTemplates";
import { canvasFaults, replayDraws, type Drawn } from "../../../../testing/canvasReplay";
import { recordingContext, type Call } from "../../../../testing/recordingContext";
import { testEnv } from "../../../../testing/renderEnv";
import { drawSection, kindDrawers } from "../drawSection";
import { sectionFonts } from "../needs";
import { initialSectionState, setSectionState } from "../state";
import { rgba, type SectionPalette } from "../util";
import { chartSlices } from "./chart";
import { typedCount, typedLines, typingTotal } from "./code";
import { countedText, countdownPhase } from "./numbers";
import { keyPress, shortcutRows } from "./panels";
import { wordKindDrawers } from "./wordKinds";

const PROJECT = { key: "midnight", blur: 0, dim: 0 };
const ink: SectionPalette = {
  key: "ink",
  bg: "#1c1c1e",
  text: "#f5f5f7",
  dim: "#98989d",
  accent: "#0a84ff",
  card: "rgba(255,255,255,0.07)",
};

const template = (key: string, patch: Partial<Section> = {}): Section => ({
  ...sectionFromTemplate(sectionTemplate(key)!, "s1", 0),
  ...patch,
});

afterEach(() => setSectionState(initialSectionState()));

type M = [number, number, number, number, number, number];
const mul = ([a, b, c, d, e, f]: M, [a2, b2, c2, d2, e2, f2]: M): M => [
  a * a2 + c * b2,
  b * a2 + d * b2,
  a * c2 + c * d2,
  b * c2 + d * d2,
  a * e2 + c * f2 + e,
  b * e2 + d * f2 + f,
];

/** Each text drawn with where its anchor lands on the canvas (the log's transforms applied). */
function placedTexts(calls: readonly Call[]): { text: string; x: number; y: number }[] {
  let m: M = [1, 0, 0, 1, 0, 0];
  const stack: M[] = [];
  const out: { text: string; x: number; y: number }[] = [];
  for (const { name, args } of calls) {
    const n = args.map(Number);
    if (name === "save") stack.push(m);
    else if (name === "restore") m = stack.pop() ?? m;
    else if (name === "translate") m = mul(m, [1, 0, 0, 1, n[0], n[1]]);
    else if (name === "scale") m = mul(m, [n[0], 0, 0, n[1], 0, 0]);
    else if (name === "setTransform") m = n.slice(0, 6) as M;
    else if (name === "fillText")
      out.push({ text: String(args[0]), x: m[0] * n[1] + m[2] * n[2] + m[4], y: m[1] * n[1] + m[3] * n[2] + m[5] });
  }
  return out;
}

let lastCalls: Call[] = [];
const placed = (text: string) => placedTexts(lastCalls).filter((t) => t.text === text);

/** The kind's drawer alone at content time c, with the drawing state drawSection would set. */
function drawKind(s: Section, c: number, { W = 1920, H = 1080, local = c } = {}): Drawn[] {
  const { env } = testEnv();
  const rec = recordingContext(W, H);
  setSectionState({ ...initialSectionState(), R: Math.min(H, 0.75 * W), portrait: H > 1.05 * W, env });
  rec.ctx.textBaseline = "middle";
  const box = { x: 0.1 * W, y: 0.1 * H, w: 0.8 * W, h: 0.8 * H };
  kindDrawers[s.kind](rec.ctx, W, H, s, ink, c, box, env, local, local);
  lastCalls = rec.calls;
  rec.expectRestored();
  expect(canvasFaults(rec.calls)).toEqual([]);
  return replayDraws(rec.calls);
}

/** The whole section at local time t. */
function drawWhole(s: Section, t: number, W = 1920, H = 1080) {
  const { env } = testEnv();
  const rec = recordingContext(W, H);
  drawSection(rec.ctx, W, H, s, t, PROJECT, env, t);
  rec.expectRestored();
  expect(canvasFaults(rec.calls)).toEqual([]);
  return { rec, draws: replayDraws(rec.calls) };
}

const texts = (draws: readonly Drawn[]) =>
  draws.filter((d) => d.name === "fillText" && d.alpha > 0).map((d) => String(d.args[0]));
const textAt = (draws: readonly Drawn[], text: string) => draws.find((d) => d.name === "fillText" && d.args[0] === text);

describe("plates at rest", () => {
  // A card plate's wide canvas shadow costs milliseconds a frame.
  it.each(["cards", "kpi", "compare"])("%s: the next frame makes no canvas and draws into none", (key) => {
    const kept = testEnv();
    const s = template(key, { motion: false });
    const frame = (t: number) => {
      const before = kept.made.map((m) => m.calls.length);
      drawSection(recordingContext(1920, 1080).ctx, 1920, 1080, s, t, PROJECT, kept.env, 0);
      const redrawn = kept.made.slice(0, before.length).flatMap((m, i) => m.calls.slice(before[i]));
      return { made: kept.made.slice(before.length), redrawn };
    };
    const first = frame(s.duration - 1);
    // The plate's shadow is painted once, as a canvas shadow or a blur filter, in a canvas of its own
    // or in a kept work canvas the plates lay it from.
    const blurs = (c: Call) =>
      (c.name === "shadowBlur=" && Number(c.args[0]) > 0) || (c.name === "filter=" && String(c.args[0]).includes("blur"));
    expect([...first.made, ...kept.work.values()].some((m) => m.calls.some(blurs))).toBe(true);
    const next = frame(s.duration - 0.9);
    expect(next.made).toEqual([]);
    expect(next.redrawn).toEqual([]);
  });
});

describe("timing", () => {
  const checklist = template("checklist");
  // [content time, item, shown, dimmed, strike-through as a share of the text's width]
  it.each([
    [0.29, 0, false, false, 0],
    [0.31, 0, true, false, 0],
    [0.51, 1, false, false, 0],
    [0.53, 1, true, false, 0],
    [1.24, 0, true, false, 0],
    [1.26, 0, true, true, 0.0333],
    [1.4, 0, true, true, 0.5],
    [1.69, 1, true, false, 0],
    [1.71, 1, true, true, 0.0333],
    [2.3, 1, true, true, 1],
  ])("checklist at %f s: item %i shown %s, dimmed %s, struck %f", (c, k, shown, dimmed, struck) => {
    const draws = drawKind(checklist, c);
    const item = checklist.items[k];
    const text = textAt(draws, item);
    expect(!!text && text.alpha > 0).toBe(shown);
    if (text) expect(text.fillStyle).toBe(dimmed ? ink.dim : ink.text);
    const strikes = draws.filter((d) => d.name === "fillRect" && d.fillStyle === rgba(ink.dim, 0.8));
    // Each character measures half the font's size in the recording context; items are 0.05·R high.
    const full = item.length * 0.5 * 0.05 * 1080;
    const y = placed(item)[0]?.y ?? Number.NaN;
    const mine = strikes.filter((d) => Math.abs((d.args[1] as number) - y) < 10);
    if (struck === 0) expect(mine).toEqual([]);
    else expect((mine[0].args[2] as number) / full).toBeCloseTo(struck, 3);
  });

  it("typing counts graphemes and one for each line break", () => {
    const lines = ["a👍🏽b", "", "🇩🇪d"];
    expect(typingTotal(lines)).toBe(7);
    expect([1, 2, 3, 4, 5, 6, 7].map((n) => typedLines(lines, n))).toEqual([
      { shown: ["a"], caretLine: 0 },
      { shown: ["a👍🏽"], caretLine: 0 },
      { shown: ["a👍🏽b"], caretLine: 0 },
      { shown: ["a👍🏽b", ""], caretLine: 1 },
      { shown: ["a👍🏽b", "", ""], caretLine: 2 },
      { shown: ["a👍🏽b", "", "🇩🇪"], caretLine: 2 },
      { shown: ["a👍🏽b", "", "🇩🇪d"], caretLine: -1 },
    ]);
  });

  it.each([
    [0.3, 0],
    [0.31, 1],
    [3.55, "part"],
    [3.6, "all"],
  ] as const)("a six-second code section at %f s has typed %s", (c, want) => {
    const lines = template("code").body.split("\n");
    const total = typingTotal(lines);
    const n = typedCount(lines, c, 6);
    if (want === "all") expect(n).toBe(total);
    else if (want === "part") expect(n).toBeLessThan(total);
    else expect(n).toBe(want > 0 ? Math.floor((1 - (1 - 0.01 / 3.3) ** 3) * total) : 0);
  });

  it("while typing, an open string runs to the line's end and the caret blinks at the typed end", () => {
    const s = template("code", { body: 'say("open and on', duration: 6 });
    // At 1.4 s, 11 of the 16 characters are typed (easeOutCubic(1.1 / 3.3) × 16) and floor(3c) is even.
    const on = drawKind(s, 1.4);
    const typed = on.filter((d) => d.name === "fillText" && (d.fillStyle === "#c3e88d" || d.fillStyle === "#e6e6e6"));
    expect(typed.map((d) => [d.args[0], d.fillStyle])).toEqual([
      ["say(", "#e6e6e6"],
      ['"open a', "#c3e88d"],
    ]);
    const caret = (draws: Drawn[]) => draws.filter((d) => d.name === "fillRect" && d.fillStyle === ink.accent);
    expect(caret(on)).toHaveLength(1);
    // At 1.7 s floor(3c) is odd, still typing: the caret is off; with everything typed there is none.
    expect(caret(drawKind(s, 1.7))).toHaveLength(0);
    expect(caret(drawKind(s, 5))).toHaveLength(0);
  });

  it("without the typewriter every line shows whole and fades in after the one before", () => {
    const s = template("code", { anim: "fade" });
    const line = (draws: Drawn[], text: string) => draws.find((d) => d.name === "fillText" && d.args[0] === text);
    const d = drawKind(s, 0.55);
    expect(line(d, "const")!.alpha).toBeGreaterThan(0);
    // Line 2 starts at 0.64 s.
    expect(d.filter((x) => x.name === "fillText" && x.args[0] === " 3")).toEqual([]);
  });

  // [count, duration, local time, what shows]
  it.each([
    [3, 4.5, 0.1, null],
    [3, 4.5, 0.25, "3"],
    [3, 4.5, 1.3, "2"],
    [3, 4.5, 2.3, "2"],
    [3, 4.5, 2.4, "1"],
    [3, 4.5, 3.3, "1"],
    [3, 4.5, 3.4, "Go!"],
    [0, 4.5, 0.25, "1"],
    [20, 4.5, 0.25, "10"],
    [-5, 4.5, 1, "1"],
  ])("countdown from %i over %f s at %f s shows %s", (count, duration, t, want) => {
    const s = template("countdown", { count, duration, subtitle: "" });
    const shown = texts(drawKind(s, 5, { local: t })).filter((x) => x !== "READY?");
    expect(shown).toEqual(want === null ? [] : [want]);
  });

  it("countdown steps: about 1.06 s from 0.2 s, the closing word from about 3.4 s", () => {
    const p = countdownPhase(3, 4.5, 3.37);
    expect(p.step).toBeCloseTo(1.0583, 3);
    expect(p.k).toBe(2);
    expect(countdownPhase(3, 4.5, 3.38).k).toBe(3);
  });

  it("the countdown keeps the section's own time: a faster entrance does not speed up the count", () => {
    for (const animSpeed of [1, 3]) expect(texts(drawWhole(template("countdown", { animSpeed }), 1.3).draws)).toContain("2");
  });

  it("the closing word ignores a fading cut-out, the ring under it fades", () => {
    const { draws } = drawWhole(template("countdown", { transDur: 0.5 }), 4.4);
    expect(textAt(draws, "Go!")!.alpha).toBe(1);
    const ring = draws.filter((d) => d.name === "stroke");
    expect(Math.min(...ring.map((d) => d.alpha))).toBeLessThan(0.5);
  });

  // [content time, row, key, press]
  it.each([
    [0.5, 0, 0, 0],
    [0.6, 0, 0, 0],
    [0.68, 0, 0, 0.5],
    [0.76, 0, 0, 1],
    [0.92, 0, 1, 1],
    [1.08, 0, 2, 1],
    [0.92, 0, 0, 0],
    [4.26, 0, 0, 1],
    [4.42, 0, 1, 1],
    [0.96, 1, 0, 1],
    [7.76, 0, 0, 1],
  ])("at %f s key %i of row %i is pressed %f", (c, row, j, want) => {
    expect(keyPress(c, row, j)).toBeCloseTo(want, 6);
  });

  it("shortcut rows: keys joined by '+', a label after '|', six at most, Ctrl Shift R when empty", () => {
    expect(shortcutRows(["Ctrl + Shift + R | Start recording", "  ", "Space"])).toEqual([
      { keys: ["Ctrl", "Shift", "R"], label: "Start recording" },
      { keys: ["Space"], label: "" },
    ]);
    expect(shortcutRows(Array.from({ length: 9 }, (_, i) => `F${i} | go`))).toHaveLength(6);
    expect(shortcutRows([" "])).toEqual([{ keys: ["Ctrl", "Shift", "R"], label: "" }]);
  });

  it.each([
    [{ countUp: true }, 0.001, "0%"],
    [{ countUp: true }, 0.8, "76%"],
    [{ countUp: true }, 1.6, "87%"],
    [{ countUp: false }, 0.01, "87%"],
    [{ countUp: true, value: 1234.5, decimals: 2, prefix: "$" }, 3, "$1,234.50%"],
  ])("stat %o at %f s shows %s", (patch, c, want) => {
    const s = template("stat");
    expect(texts(drawKind({ ...s, stat: { ...s.stat, ...patch } }, c))).toContain(want);
  });

  it.each([
    ["$1.2M", 0, "$0.0M"],
    ["$1.2M", 1, "$1.2M"],
    ["4.9", 0.5, "2.5"],
    ["4.9", 1, "4.9"],
    ["12k", 0.5, "6k"],
    ["87%", 1, "87%"],
    ["1,250 users", 1, "1,250 users"],
    ["-3.5°", 1, "-3.5°"],
    ["soon", 1, "0soon"],
  ])("a number card of %s at %f of its count shows %s", (text, k, want) => {
    expect(countedText(text, k)).toBe(want);
  });

  it("number cards count up one after another over 1.4 s each", () => {
    const s = template("kpi");
    const early = texts(drawKind(s, 1.2));
    expect(early).toEqual(expect.arrayContaining(["82%", "2.1x"]));
    expect(early).not.toContain("12k");
    expect(texts(drawKind(s, 3))).toEqual(expect.arrayContaining(["87%", "2.4x", "12k", "4.9"]));
  });
});

describe("layout", () => {
  /** Distinct values, rounded to a pixel. */
  const distinct = (v: number[]) => [...new Set(v.map(Math.round))].sort((a, b) => a - b);

  // [items, width, height, columns, rows]
  it.each([
    [3, 1920, 1080, 3, 1],
    [4, 1920, 1080, 4, 1],
    [3, 1080, 1080, 3, 1],
    [4, 1080, 1080, 2, 2],
    [3, 1080, 1920, 2, 2],
    [2, 1080, 1920, 2, 1],
    [6, 1920, 1080, 4, 1],
  ])("%i feature cards at %ix%i sit in %i columns and %i rows", (n, W, H, cols, rows) => {
    const items = Array.from({ length: n }, (_, k) => `⭐ | Card${k} | line`);
    drawKind(template("cards", { items, motion: false }), 9, { W, H });
    const titles = placedTexts(lastCalls).filter((t) => /^Card\d$/.test(t.text));
    expect(titles).toHaveLength(Math.min(4, n));
    expect(distinct(titles.map((t) => t.y))).toHaveLength(rows);
    // Rows of fewer cards are centred, so count columns on the first row.
    const firstRow = titles.filter((t) => Math.round(t.y) === Math.round(titles[0].y));
    expect(firstRow).toHaveLength(cols);
    if (n === 3 && rows === 2) {
      const [a, b] = firstRow.map((t) => t.x);
      expect(titles[2].x).toBeCloseTo((a + b) / 2, 6);
    }
  });

  // [items, width, height, columns, rows]
  it.each([
    [1, 1920, 1080, 1, 1],
    [3, 1920, 1080, 3, 1],
    [4, 1920, 1080, 2, 2],
    [5, 1920, 1080, 3, 2],
    [6, 1920, 1080, 3, 2],
    [8, 1920, 1080, 3, 2],
    [3, 1080, 1920, 2, 2],
    [6, 1080, 1920, 2, 3],
  ])("%i number cards at %ix%i sit in %i columns and %i rows", (n, W, H, cols, rows) => {
    const items = Array.from({ length: n }, (_, k) => `${k + 1} | label${k}`);
    drawKind(template("kpi", { items }), 9, { W, H });
    const labels = placedTexts(lastCalls).filter((t) => /^label\d$/.test(t.text));
    expect(labels).toHaveLength(Math.min(6, n));
    expect(distinct(labels.map((t) => t.y))).toHaveLength(rows);
    expect(labels.filter((t) => Math.round(t.y) === Math.round(labels[0].y))).toHaveLength(cols);
  });

  it("shortcuts show six rows at most", () => {
    const items = Array.from({ length: 8 }, (_, k) => `Ctrl + ${k} | does${k}`);
    expect(texts(drawKind(template("shortcut", { items }), 9)).filter((t) => t.startsWith("does"))).toHaveLength(6);
  });

  it("items that are only white space are dropped", () => {
    expect(texts(drawKind(template("list", { bullet: "number", items: ["One", "   ", "Two"] }), 9))).toEqual(
      expect.arrayContaining(["1", "One", "2", "Two"]),
    );
    expect(texts(drawKind(template("list", { bullet: "number", items: ["One", "   ", "Two"] }), 9))).not.toContain("3");
    expect(texts(drawKind(template("steps", { items: ["A", " ", "B"] }), 9)).filter((t) => /^\d$/.test(t))).toEqual(["1", "2"]);
  });

  it.each(["left", "center", "right"] as const)("chapter and list stand at the left whatever the alignment (%s)", (textAlign) => {
    // Each character is half the font's size wide in the recording context; texts are drawn centred.
    drawKind(template("chapter", { textAlign }), 9);
    const chapter = placed("Getting started")[0];
    expect(chapter.x - 3.75 * 0.13 * 1080).toBeCloseTo(0.12 * 1920, 6);
    drawKind(template("list", { textAlign }), 9);
    const list = placed("What you'll learn")[0];
    expect(list.x - 4.25 * 0.075 * 1080).toBeCloseTo(0.1 * 1920, 6);
  });

  it("steps with one item draw the whole accent line at once", () => {
    const strokes = drawKind(template("steps", { items: ["Only"] }), 0.01).filter((d) => d.name === "stroke");
    expect(strokes).toHaveLength(2);
  });
});

describe("charts", () => {
  const chart = (type: string, values: number[], patch: Partial<Section["chart"]> = {}) =>
    template("bar", {
      chart: {
        type: type as Section["chart"]["type"],
        series: values.map((value, i) => ({ label: `P${i}`, value })),
        title: "Chart",
        showValues: true,
        unit: "",
        ...patch,
      },
    });

  it("bars whose values are all 0 or negative lie flat and read 0 once grown", () => {
    const draws = drawKind(chart("bar", [0, -5, -2]), 9);
    // The baseline is the only rectangle; no bar has height.
    expect(draws.filter((d) => d.name === "fill")).toEqual([]);
    expect(texts(draws).filter((t) => t === "0")).toHaveLength(3);
  });

  it.each(["bar", "hbar", "line", "area", "donut", "pie"])(
    "a %s chart without points shows its title and a hint only",
    (type) => {
      const draws = drawKind(chart(type, [Number.NaN, Number.POSITIVE_INFINITY]), 9);
      expect(texts(draws)).toEqual(["Chart", "Add data in the panel"]);
      expect(draws.filter((d) => d.name !== "fillText")).toEqual([]);
    },
  );

  it("a line chart's single point sits in the middle; with values hidden only labels are written", () => {
    const draws = drawKind(chart("line", [5], { showValues: false }), 9);
    expect(placed("P0")[0].x).toBeCloseTo(960, 6);
    expect(texts(draws)).toEqual(["Chart", "P0"]);
  });

  it("a donut of 62, 28 and 10 shows 62% in its centre; a pie shows no centre", () => {
    const donut = template("donut");
    expect(texts(drawKind(donut, 9))).toEqual(
      expect.arrayContaining(["62%", "Desktop", "Desktop  62%", "Mobile  28%", "Tablet  10%"]),
    );
    const pie = texts(drawKind({ ...donut, chart: { ...donut.chart, type: "pie" } }, 9));
    expect(pie).not.toContain("62%");
    expect(pie).not.toContain("Desktop");
    expect(pie).toContain("Desktop  62%");
  });

  it.each(["donut", "pie"])("a %s of 50, -20 and 30 draws two slices and reads 0 %% for the negative", (type) => {
    const draws = drawKind(chart(type, [50, -20, 30]), 9);
    expect(texts(draws)).toEqual(expect.arrayContaining(["P0  63%", "P1  0%", "P2  38%"]));
    const slices = chartSlices(
      [50, -20, 30].map((value) => ({ label: "", value })),
      1,
    );
    expect(slices.map((s) => s.index)).toEqual([0, 2]);
    for (const s of slices) expect(s.to).toBeGreaterThan(s.from);
    expect(slices[1].to).toBeCloseTo(1.5 * Math.PI, 9);
    // Slices and swatches: two of each, the negative point's swatch only.
    const fills = draws.filter((d) => d.name === "fill");
    expect(fills).toHaveLength(2 + 3);
  });
});

describe("long titles", () => {
  const words = Array.from({ length: 200 }, (_, i) => `word${i}`).join(" ");
  // A title taller than the box leaves no room for the items: their size is 0, not negative.
  it.each([
    ...(["dot", "number", "check", "arrow", "dash"] as const).map((bullet) => ["list", bullet] as const),
    ["checklist", "dot"] as const,
  ])("a %s (%s) with a 200-word title and five items draws at 16:9", (kind, bullet) => {
    const s = template(kind, { title: words, bullet, items: ["a", "b", "c", "d", "e"] });
    for (const t of [0.5, 1.5, 3, 5]) drawWhole(s, t);
  });
});

// Every template of these kinds, and the variants, in three frame shapes at every tenth of a
// second, with stored extremes: no throw, no NaN or negative radius, the context restored.
describe("recording-context sweep", () => {
  const mine = sectionTemplates.filter((t) => t.kind in wordKindDrawers).map((t) => t.key);
  const variants: [string, string, Partial<Section>][] = [
    ["area", "line", { chart: { ...template("line").chart, type: "area", showValues: true } }],
    ["pie", "donut", { chart: { ...template("donut").chart, type: "pie" } }],
    ...(["number", "check", "arrow", "dash"] as const).map((bullet): [string, string, Partial<Section>] => [
      bullet,
      "list",
      { bullet },
    ]),
    ["gradient title", "title", { titleStyle: "gradient", badge: "New", textShadow: true }],
    ["outline title", "title", { titleStyle: "outline", uppercase: true, accentBar: false }],
  ];
  const forty = Array.from({ length: 40 }, (_, i) => `Item ${i} | with a label ${i} | and a line`);
  const extremes: Record<string, (s: Section) => Partial<Section>> = {
    none: () => ({
      items: [],
      items2: [],
      body: "",
      title: "",
      subtitle: "",
      badge: "",
      chart: { ...template("bar").chart, series: [], title: "" },
    }),
    forty: (s) => ({
      items: forty,
      items2: forty,
      body: forty.join("\n"),
      chart: { ...s.chart, series: forty.map((label, i) => ({ label, value: i * 3 })) },
    }),
    "long title": () => ({
      title: Array.from({ length: 200 }, (_, i) => `word${i}`).join(" "),
      subtitle: Array.from({ length: 60 }, () => "more").join(" "),
    }),
    "emoji only": (s) => ({
      title: "🎯🎨⚡",
      subtitle: "👍🏽",
      body: "🎯🎨\n🇩🇪",
      badge: "✨",
      items: ["🎯", "🎨 | 🎨 | 🎨", "🔥|🔥"],
      items2: ["👍🏽"],
      chart: { ...s.chart, series: [{ label: "🎯", value: 3 }], title: "🎨" },
      stat: { ...s.stat, prefix: "🎯", suffix: "🔥" },
    }),
    negative: (s) => ({
      chart: { ...s.chart, series: [-3, -1, 0].map((value, i) => ({ label: `N${i}`, value })) },
      stat: { ...s.stat, value: -50, decimals: -3 },
      items: ["-3 | minus", "-0.5x | less"],
      count: -5,
      duration: 0.5,
      cardRadius: -1,
      textScale: -2,
    }),
  };
  const cases = [...mine.map((key): [string, string, Partial<Section>] => [key, key, {}]), ...variants].flatMap(
    ([name, key, patch]) => Object.keys(extremes).map((extreme) => [name, extreme, key, patch] as const),
  );
  const sizes: [number, number][] = [
    [1920, 1080],
    [1080, 1080],
    [1080, 1920],
  ];

  it.each(cases)("%s, %s", (_name, extreme, key, patch) => {
    const base = template(key, patch);
    const s = { ...base, ...extremes[extreme](base) };
    for (const [W, H] of sizes)
      for (let i = 0; i <= Math.round(s.duration * 10); i++) {
        const { env } = testEnv();
        const rec = recordingContext(W, H);
        drawSection(rec.ctx, W, H, s, i / 10, PROJECT, env, i / 10);
        rec.expectRestored();
        expect(canvasFaults(rec.calls)).toEqual([]);
      }
  });
});

describe("faces", () => {
  /** "weight family" of a canvas font text; no weight means 400. */
  const face = (font: string) => {
    const m = /^(?:(\d+) )?[\d.]+px (.+)$/.exec(font);
    return m ? `${m[1] ?? "400"} ${m[2]}` : font;
  };
  const cases: [string, Partial<Section>][] = [
    ...sectionTemplates.filter((t) => t.kind in wordKindDrawers).map((t): [string, Partial<Section>] => [t.key, {}]),
    ["quote", { font: "nunito", badge: "New" }],
    ["code", { font: "condensed", anim: "fade" }],
    ["list", { bullet: "number", badge: "Badge" }],
    ["stat", { badge: "New", title: "Speed" }],
  ];
  // The export waits for the faces the frame plan names: a face drawn but not named would draw as
  // a fallback in the first frames that use it.
  it.each(cases)("%s %o draws only with faces the frame plan names", (key, patch) => {
    const s = template(key, patch);
    const named = new Set(sectionFonts(s).map(face));
    const used = new Set<string>();
    for (const t of [0.6, 1.2, 2, 3, s.duration - 0.3])
      for (const c of drawWhole(s, t).rec.calls) if (c.name === "font=") used.add(face(String(c.args[0])));
    used.delete(face("10px sans-serif"));
    expect([...used].filter((f) => !named.has(f))).toEqual([]);
  });
});
