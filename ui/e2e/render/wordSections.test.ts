import { test as base, expect, type Page } from "@playwright/test";
import type { Section } from "../../src/model/elements/section";
import { sectionTemplates } from "../../src/model/sectionTemplates";
import { buildAndServe, type ServedPage } from "../support/serve";
import { expectGolden } from "./golden";
import type { Cell, WordSectionsApi } from "./wordSections-entry";

declare global {
  interface Window {
    wordSections: WordSectionsApi;
  }
}

const test = base.extend<object, { wordPage: ServedPage }>({
  wordPage: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "wordSections.html");
      try {
        await use(page);
      } finally {
        await page.close();
      }
    },
    { scope: "worker", timeout: 180_000 },
  ],
});

const KINDS = new Set(["title", "chapter", "quote", "list", "steps", "checklist", "compare", "cards", "shortcut", "code"]);
for (const k of ["stat", "kpi", "chart", "timeline", "countdown"]) KINDS.add(k);
const TEMPLATES = sectionTemplates.filter((t) => KINDS.has(t.kind));
const durationOf = (key: string) => (TEMPLATES.find((t) => t.key === key)!.patch.duration ?? 3) as number;

async function draw(page: Page, url: string, cells: Cell[], across: number, cw: number, ch: number): Promise<Buffer> {
  await page.goto(url);
  await page.waitForFunction(() => window.wordSections !== undefined);
  const dataUrl = await page.evaluate(
    async ({ cells, across, cw, ch }) => {
      await window.wordSections.loadFaces(cells);
      return window.wordSections.sheet(cells, across, cw, ch);
    },
    { cells, across, cw, ch },
  );
  return Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");
}

const at = (pick: (duration: number) => number) => TEMPLATES.map((t) => ({ key: t.key, t: pick(durationOf(t.key)) }));

// Every template of these kinds well into its entrance and shortly before its end.
const SHEETS: [string, Cell[], number, number, number][] = [
  ["word-sections-entering", at((d) => Math.min(1.4, 0.4 * d)), 4, 400, 225],
  ["word-sections-ending", at((d) => d - 0.6), 4, 400, 225],
  // Counting, typing, ticking and pressing at more moments.
  [
    "word-sections-moments",
    [
      ...[0.5, 0.9, 1.5].map((t) => ({ key: "stat", t })),
      ...[0.9, 1.6].map((t) => ({ key: "kpi", t })),
      ...[1.2, 2.4].map((t) => ({ key: "code", t })),
      ...[1.2, 1.5, 2.2].map((t) => ({ key: "checklist", t })),
      ...[0.8, 1.9, 3.0, 3.6, 4.1].map((t) => ({ key: "countdown", t })),
      ...[0.95, 1.15].map((t) => ({ key: "shortcut", t })),
      ...[0.7, 1.2].map((t) => ({ key: "line", t })),
      ...[0.6, 1.0].map((t) => ({ key: "donut", t })),
      { key: "steps", t: 1.0 },
      { key: "timeline", t: 1.2 },
    ],
    4,
    400,
    225,
  ],
  [
    "word-sections-variants",
    [
      { key: "line", patch: { chart: chartOf("area") }, t: 4 },
      { key: "donut", patch: { chart: { ...chartOf("pie"), series: donutSeries() } }, t: 4 },
      ...(["number", "check", "arrow", "dash"] as const).map((bullet) => ({ key: "list", patch: { bullet }, t: 4 })),
      { key: "title", patch: { titleStyle: "gradient", accent2: "#ff9f0a", badge: "New" } as Partial<Section>, t: 2.4 },
      { key: "title", patch: { titleStyle: "outline", uppercase: true } as Partial<Section>, t: 2.4 },
      { key: "bar", patch: { theme: "paper" }, t: 4 },
      { key: "shortcut", patch: { theme: "paper" }, t: 0.95 },
      { key: "donut", patch: { chart: { ...chartOf("donut"), series: negativeSeries() } }, t: 4 },
      {
        key: "code",
        patch: { anim: "fade", body: '#include <stdio.h>\nint main() { return 0; } // done\nlet s = "tab\\t" + 3.5' },
        t: 3,
      },
    ],
    4,
    400,
    225,
  ],
  // Kinds with a layout of their own in portrait.
  [
    "word-sections-portrait",
    ["quote", "compare", "cards", "kpi", "donut", "shortcut"].map((key) => ({ key, t: durationOf(key) - 0.6 })),
    6,
    225,
    400,
  ],
];

function chartOf(type: string): Section["chart"] {
  const line = TEMPLATES.find((t) => t.key === "line")!.patch.chart!;
  return { ...line, type: type as Section["chart"]["type"], showValues: true };
}
function donutSeries() {
  return TEMPLATES.find((t) => t.key === "donut")!.patch.chart!.series;
}
function negativeSeries() {
  return [
    { label: "Kept", value: 50 },
    { label: "Lost", value: -20 },
    { label: "New", value: 30 },
  ];
}

for (const [name, cells, across, cw, ch] of SHEETS)
  test(`the ${name} sheet matches its golden`, async ({ page, wordPage }) => {
    expectGolden(await draw(page, wordPage.url, cells, across, cw, ch), name);
  });

// On a cool card only the emoji bring red and yellow: the emoji face draws them in colour.
test("feature cards draw their emoji in colour", async ({ page, wordPage }) => {
  await page.goto(wordPage.url);
  await page.waitForFunction(() => window.wordSections !== undefined);
  const counts = await page.evaluate(async () => {
    const W = window.wordSections;
    const cards: Cell = { key: "cards", t: 4, patch: { motion: false } };
    const plain: Cell = {
      key: "cards",
      t: 4,
      patch: { motion: false, items: ["A | Fast | line", "B | Sure | line", "C | Calm | line"] },
    };
    await W.loadFaces([cards]);
    return { emoji: W.warmPixels(cards, 1280, 720), plain: W.warmPixels(plain, 1280, 720) };
  });
  expect(counts.plain).toBe(0);
  expect(counts.emoji).toBeGreaterThan(400);
});
