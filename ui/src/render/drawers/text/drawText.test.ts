import { describe, expect, it } from "vitest";
import { easeOutBack } from "../../../base/easing";
import { textEntrances, textExits, textLooks } from "../../../model/elements/textLooks";
import { textOverlayDefaults, type TextOverlay } from "../../../model/elements/textOverlay";
import { recordingContext, type Call, type RecordingContext } from "../../../testing/recordingContext";
import { testEnv } from "../../../testing/renderEnv";
import { drawTextOverlay } from "./drawText";

const W = 1920;
const H = 1080;

const overlay = (patch: Partial<TextOverlay> = {}): TextOverlay => ({
  ...textOverlayDefaults,
  id: "t1",
  start: 1,
  end: 4,
  ...patch,
});

interface Draw {
  text: string;
  /** Where the text's anchor lands in canvas pixels. */
  x: number;
  y: number;
  alpha: number;
  fill: unknown;
}

/** Draws on a recording context and answers every fillText with the state it was drawn in. */
function draw(o: TextOverlay, t: number, env = testEnv().env, w = W, h = H) {
  const rec = recordingContext(w, h);
  const draws: Draw[] = [];
  const target = rec.ctx;
  const ctx = new Proxy(target, {
    get(_t, key) {
      if (key === "fillText")
        return (text: string, x: number, y: number) => {
          const m = target.getTransform();
          draws.push({
            text,
            x: m.a * x + m.c * y + m.e,
            y: m.b * x + m.d * y + m.f,
            alpha: target.globalAlpha,
            fill: target.fillStyle,
          });
          target.fillText(text, x, y);
        };
      return Reflect.get(target, key);
    },
    set: (_t, key, value) => Reflect.set(target, key, value),
  });
  const rect = drawTextOverlay(ctx, w, h, o, t, env);
  rec.expectRestored();
  return {
    rect,
    draws,
    calls: rec.calls,
    writes: (name: string) => rec.calls.filter((c) => c.name === `${name}=`).map((c) => c.args[0]),
  };
}

describe("drawTextOverlay span", () => {
  it.each([
    [0.999, false],
    [1, true],
    [4, true],
    [4.001, false],
  ])("at %f draws: %s", (t, drawn) => {
    const got = draw(overlay(), t);
    expect(got.rect !== undefined).toBe(drawn);
    if (!drawn) expect(got.calls).toHaveLength(0);
  });

  it.each([
    [0, 1080],
    [1920, 0.5],
  ])("on a %f × %f frame draws nothing", (w, h) => {
    const got = draw(overlay(), 3, testEnv().env, w, h);
    expect([got.rect, got.calls.length]).toEqual([undefined, 0]);
  });

  it.each(textEntrances.map((e) => e.key))("%s draws no letter yet at the start", (anim) => {
    expect(draw(overlay({ anim, bg: "#000000" }), 1).draws).toEqual([]);
  });
});

describe("the plate rectangle", () => {
  // px = 0.08 × 1080 = 86.4; the recording context measures half the size per character.
  const px = 86.4;
  it("is the block grown by the padding, centred on (x, y), before rotation", () => {
    const o = overlay({ text: "Your text", bg: "#223344", bgPad: 2, x: 0.25, y: 0.5 });
    const w = 9 * px * 0.5;
    const want = { x: 480 - w / 2 - px, y: 540 - (px * 1.15) / 2 - 0.56 * px, w: w + 2 * px, h: px * 1.15 + 1.12 * px };
    for (const rotate of [0, 30]) {
      const rect = draw(overlay({ ...o, rotate }), 3).rect!;
      for (const k of ["x", "y", "w", "h"] as const) expect(rect[k]).toBeCloseTo(want[k], 6);
    }
    expect(draw(overlay({ ...o, bg: "none" }), 3).rect!.w).toBeCloseTo(w, 6);
  });

  it("a word wider than the wrap width stays on one line and overflows about the centre", () => {
    const rect = draw(overlay({ text: "w".repeat(30), maxWidth: 0.2 }), 3).rect!;
    expect(rect.h).toBeCloseTo(px * 1.15, 6);
    expect(rect.x + rect.w / 2).toBeCloseTo(960, 6);
    expect(rect.w).toBeCloseTo(15 * px, 6);
  });
});

describe("type", () => {
  it.each([
    // The canvas ignores a font it cannot read and keeps the previous one.
    [{ size: 0.001 }, 720, /^800 6\.0px /],
    [{ weight: 5000 }, 1080, /^1000 86\.4px /],
    [{ weight: 0.2 }, 1080, /^1 86\.4px /],
    [{ weight: -300, size: -2 }, 1080, /^1 6\.0px /],
    [{ size: 1e300 }, 1080, /^800 4320\.0px /],
    [{ italic: true, font: "serif" as const }, 1080, /^italic 800 86\.4px Georgia/],
  ])("%j on a %i-line frame writes a font the canvas takes", (patch, h, want) => {
    const got = draw(overlay(patch), 3, testEnv().env, h * 2, h);
    expect(got.writes("font")).toHaveLength(1);
    expect(String(got.writes("font")[0])).toMatch(want);
  });

  it("no alpha written goes above 1, whatever the opacities say", () => {
    const got = draw(overlay({ bg: "#000000", bgOpacity: 3, opacity: 7 }), 3);
    expect(got.writes("globalAlpha").every((a) => Number(a) >= 0 && Number(a) <= 1)).toBe(true);
    expect(got.writes("globalAlpha")).toContain(1);
  });

  it("accent words take the accent; the rest of the line its colour", () => {
    const got = draw(overlay({ text: "one *two* three", anim: "fade", color: "#111111", accent: "#ff0000" }), 3);
    expect(got.draws.map((d) => [d.text, d.fill])).toEqual([
      ["one ", "#111111"],
      ["two ", "#ff0000"],
      ["three", "#111111"],
    ]);
    // Run after run, each advanced by its width.
    expect(got.draws[1].x - got.draws[0].x).toBeCloseTo(4 * 43.2, 6);
  });

  it("an asterisk alone stays visible and an open accent runs to the end of the line", () => {
    const got = draw(overlay({ text: "a * *b c\nd", anim: "words", accent: "#ff0000" }), 3);
    expect(got.draws.map((d) => [d.text, d.fill === "#ff0000"])).toEqual([
      ["a", false],
      ["*", false],
      ["b", true],
      ["c", true],
      ["d", false],
    ]);
  });
});

describe("kept layouts", () => {
  // A layout kept from a frame of the first overlay must not stand in for the second's.
  it.each([
    ["text", { text: "Ship faster" }],
    ["size", { size: 0.09 }],
    ["position", { x: 0.3, y: 0.6 }],
    ["wrap width", { maxWidth: 0.1 }],
    ["letter spacing", { letterSpacing: 0.2 }],
    ["alignment", { align: "left" as const }],
    ["line height", { lineHeight: 2 }],
    ["units", { anim: "letters" }],
  ])("another %s draws as it would from a fresh layout", (_name, patch) => {
    const first = overlay({ text: "Ship *faster* with\nfewer clicks", anim: "fade", maxWidth: 0.3 });
    const { env } = testEnv();
    draw(first, 1.3, env);
    const got = draw({ ...first, ...patch }, 1.3, env).draws.map(({ text, x, y }) => ({ text, x, y }));
    const want = draw({ ...first, ...patch }, 1.3).draws.map(({ text, x, y }) => ({ text, x, y }));
    expect(got).toEqual(want);
    expect(got).not.toEqual(draw(first, 1.3).draws.map(({ text, x, y }) => ({ text, x, y })));
  });
});

describe("growing glyphs", () => {
  // Pop at 40 % of its entrance: the unit's scale is 0.3 + 0.7 · easeOutBack(0.4).
  const popScale = 0.3 + 0.7 * easeOutBack(0.4);
  const scales = (patch: Partial<TextOverlay>, t = 1.24) =>
    draw(overlay({ anim: "pop", animDur: 0.6, text: "Hi", ...patch }), t)
      .calls.filter((c) => c.name === "scale")
      .map((c) => Number(c.args[0]));

  it.each([
    ["a 108 px pop", { size: 0.1 }],
    ["a pulsing 108 px pop", { size: 0.1, idle: "pulse" as const }],
  ])("%s lands on a size a whole number of half pixels, within a quarter pixel of its own", (_name, patch) => {
    // The pulse scales the whole overlay first; the unit's own scale comes last.
    const got = scales(patch);
    const outer = got.slice(0, -1).reduce((a, b) => a * b, 1);
    const size = 108 * outer * got.at(-1)!;
    expect(2 * size).toBeCloseTo(Math.round(2 * size), 9);
    expect(Math.abs(size - 108 * outer * popScale)).toBeLessThanOrEqual(0.25);
  });

  it("under 48 px keeps its own scale, and a landed one is not scaled at all", () => {
    expect(scales({ size: 0.02 })).toEqual([popScale]);
    expect(scales({ size: 0.1 }, 2)).toEqual([]);
  });
});

describe("timing", () => {
  const alphas = (o: TextOverlay, t: number) => draw(o, t).draws.map((d) => +d.alpha.toFixed(6));

  it("a cut exit keeps the landed text until the end", () => {
    expect(alphas(overlay({ anim: "fade", animOut: "none" }), 3.999)).toEqual([1]);
    expect(alphas(overlay({ anim: "fade", animOut: "same" }), 3.999)[0]).toBeLessThan(0.01);
  });

  it.each([0, 0.01])("an exit of %f s lasts as long as the entrance", (animOutDur) => {
    const same = overlay({ anim: "fade", animDur: 0.8, animOutDur: 0.8 });
    expect(alphas(overlay({ ...same, animOutDur }), 3.6)).toEqual(alphas(same, 3.6));
    expect(alphas(overlay({ ...same, animOutDur: 0.4 }), 3.6)).not.toEqual(alphas(same, 3.6));
  });

  it("the wave stops bobbing when it also leaves as a wave, and keeps bobbing before a fade", () => {
    const ys = (animOut: TextOverlay["animOut"], t: number) =>
      draw(overlay({ text: "wave", anim: "wave", animOut, end: 10 }), t).draws.map((d) => +d.y.toFixed(6));
    expect(ys("same", 3)).toEqual(ys("same", 3.3));
    expect(ys("fade", 3)).not.toEqual(ys("fade", 3.3));
  });

  it("the typewriter reveals letters one by one over 70 % of the entrance, its caret blinking until it lands", () => {
    // Ten letters over a 1 s entrance: letter i appears once p passes 0.07·i.
    const o = overlay({ text: "abcdefghij", anim: "typewriter", animDur: 1, start: 0, end: 9 });
    const shown = (t: number) =>
      draw(o, t)
        .draws.map((d) => d.text)
        .join("");
    expect(shown(0.001)).toBe("a");
    expect(shown(0.36)).toBe("abcdef");
    expect(shown(0.7)).toBe("abcdefghij");
    const caret = (t: number) => draw(o, t).calls.filter((c) => c.name === "fillRect").length;
    expect([caret(0.2), caret(0.5), caret(0.9), caret(1.2)]).toEqual([1, 0, 1, 0]);
  });
});

/** The calls made on every work canvas whose name starts with `prefix` (one per size class). */
const layerCalls = (work: Map<string, RecordingContext>, prefix: string) =>
  [...work].filter(([name]) => name.startsWith(`${prefix}:`)).flatMap(([, r]) => (r.expectRestored(), r.calls));

describe("blurred units", () => {
  const neon = overlay({ ...textLooks.find((l) => l.key === "neon")!.patch, text: "two\nlines" });

  it("are filtered once each on a layer, never on the frame", () => {
    const { env, work } = testEnv();
    const got = draw(neon, 1.2, env);
    expect(got.writes("filter").filter((f) => f !== "none")).toEqual([]);
    // Each line's blurred layer is laid onto the frame once (its glow, far softer than the blur,
    // is laid beside it unblurred).
    const blurred = new Set([...work].filter(([name]) => name.startsWith("filter-layer-blurred:")).map(([, r]) => r.ctx.canvas));
    expect(got.calls.filter((c) => c.name === "drawImage" && blurred.has(c.args[0] as HTMLCanvasElement))).toHaveLength(2);
    const blurs = layerCalls(work, "filter-layer-blurred").filter((c) => c.name === "filter=" && c.args[0] !== "none");
    expect(blurs).toHaveLength(2);
    // The passes themselves stay unfiltered on the first layer: glow twice, then the fill, per line.
    const layer = layerCalls(work, "filter-layer");
    expect(layer.filter((c) => c.name === "fillText")).toHaveLength(6);
    expect(layer.some((c) => c.name === "filter=" && c.args[0] !== "none")).toBe(false);
  });

  it("wide blurs are filtered at a lower resolution with a matching radius", () => {
    const { env, work } = testEnv();
    draw({ ...neon, size: 0.24, animDur: 1 }, 1.05, env);
    const filtered = layerCalls(work, "filter-layer-blurred");
    const image = filtered.find((c) => c.name === "drawImage")!.args as number[];
    const filter = String(filtered.find((c) => c.name === "filter=" && c.args[0] !== "none")!.args[0]);
    const scale = image[7] / image[3];
    expect(scale).toBeLessThan(0.5);
    expect(Number(/blur\((.*)px\)/.exec(filter)![1])).toBeCloseTo(6, 1);
  });

  it("without work canvases fall back to the canvas filter", () => {
    const got = draw(neon, 1.2, testEnv(undefined, { noCanvas: true }).env);
    expect(got.writes("filter").filter((f) => f !== "none")).toHaveLength(2);
    expect(got.draws).toHaveLength(6);
  });
});

describe("every look, entrance and exit at every stage", () => {
  const bad = (calls: Call[]) =>
    calls.filter(
      (c) =>
        c.args.some((a) => typeof a === "number" && !Number.isFinite(a)) ||
        (c.name === "arcTo" && Number(c.args[4]) < 0) ||
        (["lineWidth=", "shadowBlur="].includes(c.name) && !(Number(c.args[0]) >= 0)) ||
        (c.name === "filter=" && /NaN|-/.test(String(c.args[0]))) ||
        (c.name === "font=" && /NaN|e\+|Infinity/.test(String(c.args[0]))),
    );
  const times = [1, 1.05, 1.3, 1.7, 2.5, 3.7, 3.95, 4];
  // One test a look: the whole sweep in one test outran the time limit on a loaded machine.
  it.each(textLooks.map((look) => [look.key, look.patch] as const))(
    "%s draws finite values and leaves every context as it found it",
    (_key, patch) => {
      const cases = textEntrances.flatMap((e) => textExits.map((x) => [e.key, x.key] as const));
      let drawnUnits = 0;
      for (const [anim, animOut] of cases)
        for (const t of times) {
          const { env, work } = testEnv();
          const o = overlay({ ...patch, anim, animOut, text: "Ship *faster* with\nfewer 👍🏽 clicks", rotate: 12, idle: "float" });
          const got = draw(o, t, env);
          expect(bad(got.calls)).toEqual([]);
          for (const layer of work.values()) {
            expect(bad(layer.calls)).toEqual([]);
            layer.expectRestored();
          }
          drawnUnits += got.draws.length;
        }
      expect(drawnUnits).toBeGreaterThan(cases.length * 4);
    },
  );

  it.each([
    ["a zero-length span", { start: 2, end: 2 }, 2],
    ["an empty text", { text: "" }, 3],
    ["blank lines only", { text: "\n\n" }, 3],
    ["huge spacing and line height", { letterSpacing: 40, lineHeight: 90, anim: "letters" }, 1.2],
    ["negative sizes", { size: -1, maxWidth: -3, bgPad: -2, bgRadius: -1, bg: "#000000" }, 1.2],
    ["a 1 × 1 frame", {}, 1.2],
  ] as const)("%s", (_name, patch, t) => {
    const small = _name === "a 1 × 1 frame";
    const got = draw(overlay({ ...patch, anim: "blur" }), t, testEnv().env, small ? 1 : W, small ? 1 : H);
    expect(bad(got.calls)).toEqual([]);
  });
});
