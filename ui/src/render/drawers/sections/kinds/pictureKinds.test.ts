import { afterEach, describe, expect, it } from "vitest";
import { sectionDefaults, type Section, type SectionMedia } from "../../../../model/elements/section";
import { sectionFromTemplate, sectionTemplates } from "../../../../model/sectionTemplates";
import { canvasFaults, replayDraws } from "../../../../testing/canvasReplay";
import { recordingContext } from "../../../../testing/recordingContext";
import { testEnv } from "../../../../testing/renderEnv";
import { drawSection } from "../drawSection";
import { sectionFonts } from "../needs";
import { initialSectionState, setSectionState } from "../state";
import { dividerShare } from "./beforeAfter";
import { bentoCells, bentoTiles } from "./bento";
import { chatArrival, chatSlotAt, parseChatLine } from "./chat";
import { pushIn, splitPanelSide } from "./heroSplit";
import { logoCentres, logoColumns, logoMarks } from "./logos";
import { carouselPosition, gridCells, sequenceAt } from "./mediaKind";
import { starLit } from "./people";
import { heartLiked } from "./post";
import { filmScroll } from "./prints";
import { pictureKindDrawers } from "./pictureKinds";

afterEach(() => setSectionState(initialSectionState()));

const PROJECT = { key: "midnight", blur: 0, dim: 0 };
// Each picture a size of its own, so a draw tells which one it is.
const MEDIA = Object.fromEntries(
  Array.from({ length: 40 }, (_, i) => [`p${i}.png`, { width: 300 + i, height: 200 + (i % 3) * 50 }]),
);
const pics = (n: number, prefix = "p"): SectionMedia[] =>
  Array.from({ length: n }, (_, i) => ({ file: `${prefix}${i}.png`, kind: "image", caption: i % 2 ? "" : `Caption ${i}` }));

function fromTemplate(key: string, patch: Partial<Section> = {}): Section {
  const t = sectionTemplates.find((r) => r.key === key)!;
  return { ...sectionFromTemplate(t, "s", 0), ...patch };
}

const pictureEnv = () => testEnv(undefined, { media: { ...MEDIA, "logo.png": { width: 200, height: 100 } } });

/**
 * The section drawn on a recording context (`kept` an env drawn with before); `made` lists the
 * canvases the frame made, `redrawn` the calls it drew into canvases made before.
 */
function draw(s: Section, local: number, W = 1920, H = 1080, time = local, kept = pictureEnv()) {
  const rec = recordingContext(W, H);
  const before = kept.made.map((m) => m.calls.length);
  drawSection(rec.ctx, W, H, s, local, PROJECT, kept.env, time);
  rec.expectRestored();
  expect(canvasFaults(rec.calls)).toEqual([]);
  const redrawn = kept.made.slice(0, before.length).flatMap((m, i) => m.calls.slice(before[i]));
  return Object.assign(rec, { made: kept.made.slice(before.length), redrawn });
}

/** The frame's calls and those it drew into canvases, theirs first. */
const everyCall = (rec: ReturnType<typeof draw>) => [...rec.redrawn, ...rec.made.flatMap((m) => m.calls), ...rec.calls];

describe("timing", () => {
  it.each([
    // 3 items over 6 s: each owns 2 s; the second cross-fades in over 0.35 s from 2 s.
    [1.9, { current: 0, currentAlpha: 1, previous: -1 }],
    [2, { current: 1, currentAlpha: 0, previous: 0, previousAlpha: 1 }],
    [2.175, { current: 1, currentAlpha: 0.5, previous: 0, previousAlpha: 0.5 }],
    [2.35, { current: 1, currentAlpha: 1, previous: -1 }],
    [6, { current: 2, currentAlpha: 1, previous: -1 }],
    [9, { current: 2, currentAlpha: 1, previous: -1 }],
    [-1, { current: 0, currentAlpha: 1, previous: -1 }],
  ])("a sequence of three over 6 s at %f s", (t, want) => {
    const got = sequenceAt(3, 6, t);
    for (const [k, v] of Object.entries(want)) expect(got[k as keyof typeof got]).toBeCloseTo(v, 9);
  });

  it.each([
    // 4 items over 5 s: slices of 1.25 s; each rests for 63 % of its slice, then slides.
    [0, 0],
    [0.63 * 1.25, 0],
    [0.98 * 1.25, 1],
    [1.25, 1],
    [5, 3],
    [20, 3],
    [-2, 0],
  ])("a carousel of four over 5 s at %f s shows %f", (t, want) => {
    expect(carouselPosition(4, 5, t)).toBeCloseTo(want, 9);
  });

  it("a carousel slides between rests, easing out", () => {
    const mid = carouselPosition(4, 5, 0.805 * 1.25);
    expect(mid).toBeGreaterThan(0.5);
    expect(mid).toBeLessThan(1);
  });

  it.each([
    // 5 s: the sweep runs from 0.4 to 2.65 s, then settles in the middle by 3.45 s.
    [5, 0.4, 0],
    [5, 2.65, 1],
    [5, 3.05, 0.75],
    [5, 3.45, 0.5],
    [5, 30, 0.5],
    [5, 0, 0],
    // A short section sweeps in at least 0.6 s.
    [1, 1, 1],
  ])("before/after over %f s: divider at %f s is at %f", (duration, t, want) => {
    expect(dividerShare(duration, t)).toBeCloseTo(want, 9);
  });

  it.each([
    [4, 7, [0.3, 1.75, 3.2, 4.65]],
    // Never closer than 0.7 s, whatever the duration.
    [3, 2, [0.3, 1, 1.7]],
    [2, 0.5, [0.3, 1]],
  ])("%i chat messages over %f s arrive at %j", (n, duration, want) => {
    (want as number[]).forEach((a, i) => expect(chatArrival(i, n as number, duration as number)).toBeCloseTo(a, 9));
  });

  it.each([
    ["them", 1.0, { state: "none" }],
    ["them", 1.35, { state: "typing", alpha: 0.5 }],
    ["them", 1.74, { state: "typing", alpha: 1 }],
    ["them", 1.75, { state: "bubble", q: 0 }],
    ["them", 1.925, { state: "bubble", q: 0.5 }],
    // The user's own messages come without a typing pill.
    ["me", 1.5, { state: "none" }],
    ["me", 2.5, { state: "bubble", q: 1 }],
  ] as const)("a %s message arriving at 1.75 s, at %f s of content", (side, c, want) => {
    const got = chatSlotAt(parseChatLine(`${side} | hi`), 1.75, c);
    expect(got.state).toBe(want.state);
    for (const [k, v] of Object.entries(want)) if (k !== "state") expect(got[k as keyof typeof got]).toBeCloseTo(v as number, 9);
  });

  it.each([
    ["YOU | hi", true, "hi"],
    ["Right|a|b", true, "a | b"],
    ["me |", true, ""],
    ["them | Hey, what's up", false, "Hey, what's up"],
    ["Anna | a | b ", false, "a | b"],
    ["no speaker here", false, "no speaker here"],
  ])("the chat line %j is mine: %s, showing %j", (line, mine, text) => {
    expect(parseChatLine(line)).toEqual({ mine, text });
  });

  it.each([
    [1800, 1920, 6, 5, 0],
    [3000, 1920, 6, 0.8, 0],
    [3000, 1920, 6, 3, 540],
    [3000, 1920, 6, 5.2, 1080],
    // A short strip still takes a second at least.
    [3000, 1920, 1, 1.3, 540],
  ])("a strip %f long in a %f frame over %f s has scrolled at %f s by %f", (S, W, duration, t, want) => {
    expect(filmScroll(S, W, duration, t)).toBeCloseTo(want, 6);
  });

  it.each([
    [true, 5, 0, 1],
    [true, 5, 2.5, 1.035],
    [true, 5, 9, 1.07],
    [true, 0.2, 0.25, 1.035],
    [false, 5, 4, 1],
  ])("push-in with motion %s over %f s at %f s is %f", (motion, duration, t, want) => {
    expect(pushIn({ motion, duration }, t)).toBeCloseTo(want, 9);
  });

  it.each([
    [1.29, 0],
    [1.475, 0.5],
    [3, 1],
  ])("the post's heart at %f s of content is %f liked", (c, want) => {
    expect(heartLiked(c)).toBeCloseTo(want, 9);
  });

  it.each([
    [4.5, 5],
    [4, 4],
    [0, 0],
    [9, 5],
    [-2, 0],
    [Number.NaN, 0],
  ])("rating %f lights %i stars", (rating, lit) => {
    expect([0, 1, 2, 3, 4].filter((j) => starLit(rating, j))).toHaveLength(lit);
  });
});

describe("layout", () => {
  const space = { x: 0, y: 0, w: 400, h: 300 };
  it("bento puts two pictures in the big tiles of the five-tile layout, the text tiles in the rest in order", () => {
    const tiles = bentoTiles(pics(2), ["⚡ | A | a", "🎯 | B | b", "🔒 | C | c"]);
    expect(tiles.map((t) => t.kind)).toEqual(["picture", "picture", "text", "text", "text"]);
    expect(bentoCells(tiles, space, false, 0)).toEqual([
      { x: 0, y: 0, w: 200, h: 200 },
      { x: 0, y: 200, w: 400, h: 100 },
      { x: 200, y: 0, w: 100, h: 100 },
      { x: 300, y: 0, w: 100, h: 100 },
      { x: 200, y: 100, w: 200, h: 100 },
    ]);
  });

  it.each([
    ["no tiles: one empty picture", [], [], ["picture"], [{ x: 0, y: 0, w: 400, h: 300 }]],
    [
      "text only, in table order",
      [],
      ["a", "b"],
      ["text", "text"],
      [
        { x: 0, y: 0, w: 200, h: 300 },
        { x: 200, y: 0, w: 200, h: 300 },
      ],
    ],
    ["blank items dropped", [], [" ", "a", ""], ["text"], [{ x: 0, y: 0, w: 400, h: 300 }]],
  ] as const)("bento: %s", (_name, media, items, kinds, cells) => {
    const tiles = bentoTiles(media, items);
    expect(tiles.map((t) => t.kind)).toEqual(kinds);
    expect(bentoCells(tiles, space, false, 0)).toEqual(cells);
  });

  it("bento takes six tiles at most, pictures first, and lays them out with gaps", () => {
    const tiles = bentoTiles(pics(4), ["a", "b", "c", "d"]);
    expect(tiles.map((t) => t.kind)).toEqual(["picture", "picture", "picture", "picture", "text", "text"]);
    const cells = bentoCells(tiles, { x: 10, y: 20, w: 430, h: 320 }, true, 10);
    // Portrait six: 2 columns × 5 rows of 210 × 56.
    expect(cells[0]).toEqual({ x: 10, y: 20, w: 430, h: 122 });
    expect(cells.every((c) => c.x >= 10 && c.x + c.w <= 440.0001 && c.y + c.h <= 340.0001)).toBe(true);
  });

  it.each([
    [1, 1, 1],
    [2, 2, 1],
    [4, 2, 2],
    [5, 3, 2],
    [9, 3, 3],
  ])("a media grid of %i: %i columns, %i rows, inside its share of the area", (n, cols, rows) => {
    const area = { x: 0, y: 0, w: 1000, h: 500 };
    const cells = gridCells(area, n, 0.8, 20);
    expect(new Set(cells.map((c) => c.x)).size).toBe(cols);
    expect(new Set(cells.map((c) => c.y)).size).toBe(rows);
    expect(Math.min(...cells.map((c) => c.x))).toBeCloseTo(100, 9);
    expect(Math.max(...cells.map((c) => c.y + c.h))).toBeCloseTo(450, 9);
  });

  it.each([
    [1, false, 1],
    [4, false, 4],
    [5, false, 3],
    [7, false, 4],
    [8, true, 3],
    [2, true, 2],
  ])("%i logos (portrait %s) in %i columns", (n, portrait, cols) => {
    expect(logoColumns(n, portrait)).toBe(cols);
  });

  it("logo rows are centred each on its own, 0.2·H apart about the middle", () => {
    const centres = logoCentres(5, 3, 100, 1000, 500, 0);
    expect(centres).toEqual([
      [400, 200],
      [500, 200],
      [600, 200],
      [450, 300],
      [550, 300],
    ]);
  });

  it("logo marks: pictures, then wordmarks; with none, one wordmark", () => {
    expect(logoMarks(1, ["Acme", " "])).toEqual([
      { kind: "picture", index: 0 },
      { kind: "word", text: "Acme" },
    ]);
    expect(logoMarks(0, [])).toEqual([{ kind: "word", text: "Your logos" }]);
  });

  it.each([
    ["left", false, "right"],
    ["center", false, "right"],
    ["right", false, "left"],
    ["right", true, "bottom"],
  ])("split with %s text (portrait %s) puts its picture %s", (align, portrait, side) => {
    expect(splitPanelSide(align, portrait)).toBe(side);
  });
});

describe("drawing", () => {
  const texts = (rec: ReturnType<typeof draw>) => replayDraws(rec.calls).filter((d) => d.name === "fillText");

  it("the hero's title is 0.1 of the frame height, not of the reference size", () => {
    const rec = draw(fromTemplate("hero", { anim: "fade" }), 3, 1080, 1080);
    const title = texts(rec).find((d) => String(d.args[0]).startsWith("Meet"))!;
    expect(title.font.startsWith("700 108.0px")).toBe(true);
  });

  it("split's words are left-aligned whichever side the alignment picks", () => {
    const x = (textAlign: Section["textAlign"]) => {
      // A wiped line is filled from its left edge.
      const rec = draw(fromTemplate("split", { textAlign, anim: "wipe", title: "Built", badge: "" }), 3);
      return replayDraws(rec.calls).find((d) => d.name === "fillText" && d.args[0] === "Built")!.args[1] as number;
    };
    expect(x("left")).toBeCloseTo(0.08 * 1920, 6);
    expect(x("center")).toBeCloseTo(0.08 * 1920, 6);
    expect(x("right")).toBeCloseTo(0.58 * 1920, 6);
  });

  it("the end card's button pulses with the running time, not the section's own", () => {
    const s = fromTemplate("endcard", { motion: false, deco: "none" });
    const at = (time: number, cta = s.cta) => JSON.stringify(draw({ ...s, cta }, 3, 1920, 1080, time).calls);
    expect(at(0)).not.toBe(at(0.4));
    expect(at(0, "")).toBe(at(0.4, ""));
  });

  it("a sequence changes pictures on the section's own time, whatever the entrance speed", () => {
    const drawnWidths = (animSpeed: number, local: number) =>
      replayDraws(
        everyCall(draw(fromTemplate("gallery", { mediaLayout: "sequence", media: pics(3), duration: 6, animSpeed }), local)),
      )
        .filter((d) => d.name === "drawImage")
        .map((d) => (d.args[0] as { width: number }).width)
        // The pictures, not the work canvases their shadows are painted on.
        .filter((w) => w >= 300 && w < 340);
    expect(drawnWidths(3, 2.5)).toEqual([301]);
    expect(drawnWidths(0.25, 2.5)).toEqual([301]);
    expect(drawnWidths(3, 1.9)).toEqual([300]);
  });

  it("greyed logos filter each mark inside a clip bounded to its cell, once: later frames lay the greyed marks", () => {
    const kept = pictureEnv();
    const s = fromTemplate("logos", { mediaFit: "contain", media: pics(5), items: [] });
    const first = draw(s, 3, 1920, 1080, 3, kept);
    let rect: number[] = [];
    let grey = 0;
    for (const c of everyCall(first)) {
      if (c.name === "rect") rect = c.args as number[];
      if (c.name === "filter=" && String(c.args[0]).startsWith("grayscale")) {
        grey++;
        expect(rect[2]).toBeLessThanOrEqual(0.24 * 1920 * 0.78 + 3);
        expect(rect[3]).toBeLessThanOrEqual(0.2 * 1080 * 0.62 + 3);
      }
    }
    expect(grey).toBe(5);
    const next = draw(s, 3.5, 1920, 1080, 3.5, kept);
    expect(everyCall(next).some((c) => c.name === "filter=")).toBe(false);
    // "Cover" shows them in colour.
    expect(everyCall(draw(fromTemplate("logos", { media: pics(5) }), 3)).some((c) => c.name === "filter=")).toBe(false);
  });

  it.each([
    ["polaroid", 10, "#fbfaf6", 6],
    ["polaroid", 0, "#fbfaf6", 3],
  ])("%s with %i pictures draws %s paper %i times, and not again on the next frame at rest", (key, n, fill, want) => {
    const kept = pictureEnv();
    const s = fromTemplate(key, { media: pics(n), motion: false });
    const papers = (rec: ReturnType<typeof draw>) =>
      replayDraws(everyCall(rec)).filter((d) => d.name === "fill" && d.fillStyle === fill);
    expect(papers(draw(s, 4, 1920, 1080, 4, kept))).toHaveLength(want);
    expect(papers(draw(s, 4.5, 1920, 1080, 4.5, kept))).toHaveLength(0);
  });

  // Resampling a picture, turning a print and casting a plate's shadow cost milliseconds a frame.
  it.each([
    ["image", {}],
    ["gallery", { media: pics(5) }],
    ["bento", { media: pics(2) }],
    ["beforeafter", { media: pics(2) }],
    ["device", { device: "browser" }],
    ["hero", {}],
    ["split", {}],
    ["polaroid", { media: pics(4) }],
    ["logos", { mediaFit: "contain", media: pics(3) }],
  ] as [string, Partial<Section>][])(
    "%s at rest: the next frame makes no canvas, draws into none, resamples no picture and casts no shadow",
    (key, patch) => {
      const kept = pictureEnv();
      const s = fromTemplate(key, { media: pics(1), motion: false, ...patch });
      draw(s, s.duration - 1, 1920, 1080, 0, kept);
      const next = draw(s, s.duration - 0.9, 1920, 1080, 0, kept);
      expect(next.made).toEqual([]);
      expect(next.redrawn).toEqual([]);
      const pictures = new Set(Object.keys(MEDIA).map((f) => kept.env.media(f)!.source));
      expect(next.calls.filter((c) => c.name === "drawImage" && pictures.has(c.args[0] as CanvasImageSource))).toEqual([]);
      expect(next.calls.filter((c) => c.name === "shadowBlur=" && Number(c.args[0]) > 0)).toEqual([]);
    },
  );

  it("every kind of this set has a drawer, and missing media draw placeholders", () => {
    expect(Object.keys(pictureKindDrawers).sort()).toEqual([
      "beforeafter",
      "bento",
      "chat",
      "device",
      "endcard",
      "filmstrip",
      "hero",
      "logos",
      "media",
      "polaroid",
      "post",
      "profile",
      "split",
      "testimonial",
    ]);
    for (const key of ["image", "beforeafter", "device", "split", "polaroid", "filmstrip"]) {
      const rec = draw(fromTemplate(key, { media: pics(2, "missing") }), 4);
      expect(
        replayDraws(everyCall(rec)).some((d) => d.name === "fillText" && /Add (media|a picture)/.test(String(d.args[0]))),
        key,
      ).toBe(true);
    }
  });

  it("the frame plan lists the serif captions, mono frame numbers and the emoji face", () => {
    const fonts = (kind: Section["kind"]) => sectionFonts({ ...sectionDefaults(), id: "s", kind });
    expect(fonts("polaroid").some((f) => f.startsWith("italic 500") && f.includes("Georgia"))).toBe(true);
    expect(fonts("filmstrip").some((f) => f.startsWith("700") && f.includes("Cascadia Mono"))).toBe(true);
    for (const kind of ["bento", "chat", "post"] as const)
      expect(
        fonts(kind).some((f) => f.includes("Segoe UI Emoji")),
        kind,
      ).toBe(true);
    expect(fonts("media").some((f) => f.includes("Emoji"))).toBe(false);
  });
});

describe("recording-context sweep", () => {
  const templates = sectionTemplates
    .filter((t) => t.kind in pictureKindDrawers)
    .map((t) => [t.key, {}] as [string, Partial<Section>]);
  const variants: [string, Partial<Section>][] = [
    ["gallery", { mediaLayout: "sequence" }],
    ["gallery", { mediaLayout: "carousel" }],
    ["device", { device: "phone" }],
    ["device", { device: "browser" }],
    ["split", { textAlign: "right" }],
    ["logos", { mediaFit: "contain" }],
  ];
  const words200 = Array.from({ length: 200 }, (_, i) => `word${i}`).join(" ");
  const extremes: [string, (s: Section) => Partial<Section>][] = [
    ["three pictures", () => ({ media: pics(3) })],
    ["no media, no items", () => ({ media: [], items: [], title: "", subtitle: "", body: "", heads: ["", ""], cta: "" })],
    ["missing media and logo", () => ({ media: pics(3, "missing"), logo: "missing.png" })],
    ["40 items and 40 pictures", () => ({ media: pics(40), items: Array.from({ length: 40 }, (_, i) => `me | item ${i} | x`) })],
    ["media size 0", () => ({ media: pics(2), mediaSize: 0 })],
    ["media size 100", () => ({ media: pics(2), mediaSize: 100 })],
    ["emoji only", () => ({ title: "🎯🎨", subtitle: "✨", body: "🔥", items: ["🎯", "🎨 | 🎯 | ✨"], badge: "🔒" })],
    ["a 200-word title and body", () => ({ title: words200, body: words200, media: pics(1) })],
    [
      "stored values out of range",
      () => ({
        rating: -3,
        scrim: 7,
        logoSize: -2,
        logo: "logo.png",
        cardRadius: -1,
        mediaRadius: -3,
        mediaShadow: 9,
        duration: 0.5,
        textScale: 9,
        mediaSize: Number.NaN,
        anim: "blur",
      }),
    ],
  ];
  const sizes: [number, number][] = [
    [1920, 1080],
    [1080, 1080],
    [1080, 1920],
  ];
  const cases = [...templates, ...variants].flatMap(([key, patch]) =>
    extremes.map(([name, extreme]) => [`${key} ${JSON.stringify(patch)}`, name, key, patch, extreme] as const),
  );
  it.each(cases)("%s, %s: every 0.1 s in three shapes", (_label, _name, key, patch, extreme) => {
    const base = fromTemplate(key, patch);
    const s = { ...base, ...extreme(base) };
    for (const [W, H] of sizes)
      for (let local = 0; local <= s.duration + 1e-9; local += 0.1) draw(s, local, W / 4, H / 4, local + 100);
  });
});
