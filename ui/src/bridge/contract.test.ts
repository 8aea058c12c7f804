// The recorder's golden files read by the page's own readers and types: when one side adds, drops
// or renames a field, this fails instead of the page reading undefined.
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { AudioTrack, ClickEvent, KeyEvent, MonRect, MouseTrack, RecordingMeta } from "./types";

const ipc = vi.hoisted(() => ({ invoke: vi.fn(), invokeRaw: vi.fn() }));
vi.mock("../framework/ipc", () => ipc);

import { readMouseData } from "./commands";
import { contentSize } from "./meta";

const goldenDir = join(import.meta.dirname, "..", "..", "..", "tests", "recorder", "golden");
const goldens = (suffix: string) => readdirSync(goldenDir).filter((f) => f.endsWith(suffix));
const read = (file: string) => readFileSync(join(goldenDir, file), "utf8");

type Check = (v: unknown) => boolean;
// One check per field of the page's type: a field added on the page without one does not compile.
type Fields<T> = { [K in keyof Required<T>]: Check };

const isNumber: Check = (v) => typeof v === "number" && Number.isFinite(v);
const isString: Check = (v) => typeof v === "string";
const nullable =
  (check: Check): Check =>
  (v) =>
    v === null || check(v);
const listOf =
  (check: Check): Check =>
  (v) =>
    Array.isArray(v) && v.every(check);
const tuple =
  (...checks: Check[]): Check =>
  (v) =>
    Array.isArray(v) && v.length === checks.length && checks.every((c, i) => c(v[i]));
const record =
  <T>(fields: Fields<T>): Check =>
  (v) =>
    mismatches(v, fields).length === 0;

// The fields missing, unknown or of the wrong kind.
function mismatches<T>(v: unknown, fields: Fields<T>): string[] {
  if (typeof v !== "object" || v === null || Array.isArray(v)) return ["not an object"];
  const value = v as Record<string, unknown>;
  const known = Object.keys(fields);
  return [
    ...Object.keys(value)
      .filter((k) => !known.includes(k))
      .map((k) => `unknown field ${k}`),
    ...Object.entries(fields as Record<string, Check>)
      .filter(([k, check]) => !check(value[k]))
      .map(([k]) => `field ${k}: ${JSON.stringify(value[k])}`),
  ];
}

const rect = record<MonRect>({ x: isNumber, y: isNumber, width: isNumber, height: isNumber });
const audio = record<AudioTrack>({ file: isString, offsetMs: isNumber });
const META: Fields<RecordingMeta> = {
  id: isString,
  videoFile: isString,
  width: isNumber,
  height: isNumber,
  fps: isNumber,
  monitor: rect,
  captureKind: (v) => v === "monitor" || v === "window" || v === "region",
  crop: nullable(rect),
  mic: nullable(audio),
  systemAudio: nullable(audio),
  pauses: listOf(tuple(isNumber, isNumber)),
  startedAtMs: isNumber,
  durationMs: isNumber,
  firstFrameOffsetMs: isNumber,
};
const TRACK: Fields<MouseTrack> = {
  samples: listOf(tuple(isNumber, isNumber, isNumber, isNumber)),
  clicks: listOf(record<ClickEvent>({ t: isNumber, x: isNumber, y: isNumber, button: (v) => v === 0 || v === 1 || v === 2 })),
  keys: listOf(record<KeyEvent>({ t: isNumber, mods: isNumber, key: isString })),
};

beforeEach(() => ipc.invoke.mockReset());

describe("the recorder's golden files, read by the page", () => {
  it("has goldens of both kinds to read", () => {
    expect(goldens(".meta.json").length).toBeGreaterThanOrEqual(2);
    expect(goldens(".mouse.json").length).toBeGreaterThanOrEqual(2);
  });

  it.each(goldens(".meta.json"))("%s has exactly the fields of RecordingMeta", (file) => {
    const meta = JSON.parse(read(file)) as RecordingMeta;
    expect(mismatches(meta, META)).toEqual([]);
    const size = contentSize(meta);
    expect(size).toEqual(meta.crop ? { w: meta.crop.width, h: meta.crop.height } : { w: meta.width, h: meta.height });
    expect(meta.videoFile).toBe(`${meta.id}.mp4`);
  });

  it.each(goldens(".mouse.json"))("%s reads through readMouseData into a MouseTrack", async (file) => {
    ipc.invoke.mockResolvedValueOnce(read(file));
    const track = await readMouseData("rec-1");
    expect(mismatches(track, TRACK)).toEqual([]);
    expect(track.samples.length).toBeGreaterThan(0);
  });

  it("catches a drifted file: a renamed field, a missing one and a wrong kind", () => {
    const meta = JSON.parse(read(goldens(".meta.json")[0])) as Record<string, unknown>;
    const { durationMs, ...rest } = meta;
    expect(mismatches({ ...rest, duration: durationMs, fps: "30" }, META)).toEqual([
      "unknown field duration",
      'field fps: "30"',
      "field durationMs: undefined",
    ]);
  });
});
