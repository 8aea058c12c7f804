// Random documents, from a seeded generator so that a failure can be replayed: the readers never
// throw, and reading what they return gives the same thing again.
import { describe, expect, it } from "vitest";
import { normalizeCamera3DBlock } from "./elements/camera3d";
import { normalizeClip } from "./elements/clip";
import { normalizeEffect } from "./elements/effect";
import { normalizeSection } from "./elements/section";
import { normalizeTextOverlay } from "./elements/textOverlay";
import { normalizeWebcamSegment } from "./elements/webcamSegment";
import { normalizeZoomBlock } from "./elements/zoom";
import { parseProject } from "./project";
import { stableStringify } from "./stableStringify";
import { normalizeStyle } from "./style";
import { parseStylePreset } from "./stylePreset";

/** mulberry32: small, fast and good enough to spread test cases. */
function prng(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Field names per kind of object, so that random documents mostly hit the fields the readers
// check; nested objects follow the same table.
const pools: Record<string, string[]> = {
  zooms: ["id", "start", "end", "scale", "cx", "follow", "transition", "mode", "path", "keys"],
  zoomKey: ["t", "cx", "cy", "scale"],
  cams: [
    "id",
    "start",
    "preset",
    "from",
    "to",
    "tiltX",
    "tiltY",
    "speed",
    "dollyDir",
    "zoom",
    "moveX",
    "float",
    "fullFrame",
    "ease",
  ],
  pose: ["rx", "ry", "rz", "x", "y", "scale"],
  clips: ["id", "start", "end", "speed"],
  webcamSegs: ["id", "start", "end", "style", "transition", "outro"],
  webcam: ["size", "aspect", "fit", "borderStyle", "mirror", "camZoom", "label", "futureKey"],
  inserts: ["id", "at", "duration", "mode", "replace", "kind", "bg", "heads", "stat", "chart", "media", "items", "font"],
  stat: ["value", "prefix", "countUp"],
  chart: ["type", "series", "title"],
  point: ["label", "value", "color"],
  mediaItem: ["file", "kind", "caption"],
  fx: ["id", "kind", "start", "end", "side", "shape", "anchor", "count", "follow"],
  texts: ["id", "start", "font", "align", "gradient", "weight", "text"],
  blurs: ["id", "start", "end", "x", "w", "strength"],
  pops: ["id", "start", "ease", "keepSource", "scale"],
  style: [
    "background",
    "padding",
    "radius",
    "cursorScale",
    "cursorFx",
    "clickRipples",
    "cursorAutoHide",
    "webcam",
    "keystrokes",
    "zoomFollow",
    "frame",
    "futureKey",
    "__proto__",
  ],
  cursorFx: ["ripple", "echo", "comet", "futureFx"],
  fxEntry: ["on", "size", "count", "extra"],
  keystrokes: ["enabled", "size", "duration", "position", "custom"],
  audio: ["mic", "system", "__proto__"],
  audioEntry: ["enabled", "volume", "gate", "normalize"],
  crop: ["x", "y", "w", "h"],
  customAR: ["w", "h"],
};
// Which pool a field's value comes from, and whether it is a list of such objects.
const nested = new Map<string, [string, boolean]>(
  Object.entries({
    keys: ["zoomKey", true],
    from: ["pose", false],
    to: ["pose", false],
    "webcamSegs.style": ["webcam", false],
    "style.webcam": ["webcam", false],
    stat: ["stat", false],
    chart: ["chart", false],
    series: ["point", true],
    media: ["mediaItem", true],
    cursorFx: ["cursorFx", false],
    ripple: ["fxEntry", false],
    echo: ["fxEntry", false],
    comet: ["fxEntry", false],
    keystrokes: ["keystrokes", false],
    zoomFollow: ["keystrokes", false],
    mic: ["audioEntry", false],
    system: ["audioEntry", false],
  }),
);
const texts = [
  "",
  "a",
  "push",
  "hop",
  "custom",
  "tilt-in",
  "orbit",
  "in",
  "out",
  "overlay",
  "between",
  "arrow",
  "sparkle",
  "grain",
  "chart",
  "pie",
  "video",
  "anim:x",
  "mono",
  "glass",
  "contain",
  "right",
  "hex",
  "vertical",
  "pelko-project",
  "__proto__",
];
const listKeys = ["zooms", "blurs", "cams", "webcamSegs", "pops", "fx", "texts", "inserts", "clips"];

function generator(seed: number) {
  const rnd = prng(seed);
  const int = (n: number) => Math.floor(rnd() * n);
  const pick = <T>(xs: readonly T[]): T => xs[int(xs.length)];

  const number = (): number =>
    pick([() => 0, () => int(20) - 5, () => rnd() * 4 - 1, () => pick([1e308, -1e308, 5e-324, 0.01, 0.005])])();

  const leaf = (): unknown => pick([() => null, () => rnd() < 0.5, number, number, () => pick(texts)])();

  // Anything at all: the shapes no reader expects.
  const value = (depth: number): unknown => {
    if (depth <= 0 || rnd() < 0.45) return leaf();
    if (rnd() < 0.4) return Array.from({ length: int(5) }, () => value(depth - 1));
    return object(pick(Object.keys(pools)), depth - 1);
  };

  const field = (pool: string, name: string, depth: number): unknown => {
    if (rnd() < 0.2) return value(2);
    if (name === "id") return rnd() < 0.9 ? `e${int(100)}` : int(3);
    const inner = nested.get(`${pool}.${name}`) ?? nested.get(name);
    if (!inner || depth <= 0) return leaf();
    const [innerPool, isList] = inner;
    return isList ? Array.from({ length: int(13) }, () => object(innerPool, depth - 1)) : object(innerPool, depth - 1);
  };

  const object = (pool: string, depth: number): Record<string, unknown> => {
    const out: Record<string, unknown> = {};
    for (const name of pools[pool]) {
      if (rnd() < 0.5) continue;
      // defineProperty, so that a "__proto__" field becomes a key as it does in parsed JSON.
      Object.defineProperty(out, name, {
        value: field(pool, name, depth),
        enumerable: true,
        writable: true,
        configurable: true,
      });
    }
    return out;
  };

  const document = (): unknown => {
    if (rnd() < 0.05) return value(2);
    const doc: Record<string, unknown> = {};
    if (rnd() < 0.8) doc.version = pick([1, 2, 3, "2"]);
    if (rnd() < 0.5) doc.kind = pick(["pelko-project", "quillmar-project", "other"]);
    for (const key of listKeys) {
      if (rnd() < 0.7) doc[key] = rnd() < 0.9 ? Array.from({ length: int(6) }, () => object(key, 3)) : value(2);
    }
    for (const key of ["style", "customAR", "crop", "audio"]) {
      if (rnd() < 0.7) doc[key] = rnd() < 0.85 ? object(key, 3) : value(2);
    }
    if (rnd() < 0.5) doc.aspectKey = leaf();
    return doc;
  };

  return { document, value: (depth: number) => (rnd() < 0.5 ? object("style", depth) : value(depth)) };
}

/** Paths of every number in a value that is not finite. */
function nonFinite(v: unknown, path = "$"): string[] {
  if (typeof v === "number") return Number.isFinite(v) ? [] : [path];
  if (Array.isArray(v)) return v.flatMap((x, i) => nonFinite(x, `${path}[${i}]`));
  if (typeof v === "object" && v !== null) {
    return Object.entries(v).flatMap(([k, x]) => nonFinite(x, `${path}.${k}`));
  }
  return [];
}

const runs = 1000;

describe("reading random documents", () => {
  it("never throws, gives finite numbers and is idempotent", () => {
    const gen = generator(20240611);
    let read = 0;
    for (let i = 0; i < runs; i++) {
      const text = JSON.stringify(gen.document()) ?? "null";
      const first = parseProject(text);
      expect(() => parseProject(text.slice(0, text.length >> 1))).not.toThrow();
      if (!first) continue;
      read++;
      expect(nonFinite(first), text).toEqual([]);
      const again = parseProject(JSON.stringify(first));
      expect(again, text).toEqual(first);
      expect(stableStringify(again)).toBe(stableStringify(first));
      expect(Object.getPrototypeOf(first.style)).toBe(Object.prototype);
    }
    // Most generated documents carry a marker; make sure the checks above really ran.
    expect(read).toBeGreaterThan(runs / 2);
    // A thousand documents take seconds on a loaded machine: bounded work, not a speed check.
  }, 120_000);

  it("reads random style presets the same way", () => {
    const gen = generator(7);
    for (let i = 0; i < 300; i++) {
      const text = JSON.stringify({ kind: "pelko-style", style: gen.value(4), customAR: gen.value(1) });
      const first = parseStylePreset(text);
      expect(first).not.toBeNull();
      expect(parseStylePreset(JSON.stringify(first))).toEqual(first);
    }
  });

  it("never throws on values that no JSON text could hold", () => {
    const odd = [Number.NaN, Number.POSITIVE_INFINITY, undefined, () => 1, Symbol("s"), 10n];
    const elements = [
      normalizeZoomBlock,
      normalizeCamera3DBlock,
      normalizeWebcamSegment,
      normalizeEffect,
      normalizeTextOverlay,
      normalizeSection,
      normalizeClip,
    ];
    for (const v of odd) expect(() => normalizeStyle({ padding: v, cursorFx: { comet: v }, webcam: v })).not.toThrow();
    for (const normalize of elements) {
      for (const v of odd) {
        expect(() => normalize(v)).not.toThrow();
        const shaped = {
          id: "x",
          kind: "arrow",
          start: v,
          end: v,
          keys: [v, { t: v }],
          from: v,
          tiltX: 1,
          speed: v,
          style: v,
          cursorFx: v,
        };
        expect(() => normalize(shaped)).not.toThrow();
        // Elements keep only their own fields, so nothing odd may survive in them.
        const out = normalize({ ...shaped, end: 5 });
        if (out) expect(nonFinite(out)).toEqual([]);
      }
    }
  });
});
