import { describe, expect, it } from "vitest";
import { parseProject } from "./project";
import { parseStylePreset, stylePresetText } from "./stylePreset";

const clip = { id: "c1", start: 0, end: 5, speed: 1 };

describe("parseProject", () => {
  it.each([
    ["version 1, no kind", { version: 1 }, true],
    ["version 2, no kind", { version: 2 }, true],
    ["current kind, unknown version", { kind: "pelko-project", version: 9 }, true],
    ["former kind, version 7", { kind: "quillmar-project", version: 7 }, true],
    ["neither marker", { kind: "other", version: 3, clips: [clip] }, false],
    ["no markers at all", { clips: [clip] }, false],
    ["version as text", { version: "2" }, false],
  ])("%s: read %s", (_, doc, accepted) => {
    expect(parseProject(JSON.stringify(doc)) !== null).toBe(accepted);
  });

  it.each([["null"], ["[]"], ["42"], ['"pelko-project"'], ["{not json"], [""]])("gives null for %j", (text) => {
    expect(parseProject(text)).toBeNull();
  });

  it("always reads back as the current kind and version", () => {
    const p = parseProject(JSON.stringify({ kind: "quillmar-project", version: 1 }));
    expect(p).toMatchObject({ version: 2, kind: "pelko-project" });
  });

  it("fills every part of a bare document with its default", () => {
    expect(parseProject('{"version":2}')).toMatchObject({
      zooms: [],
      clips: [],
      aspectKey: "16:9",
      customAR: { w: 16, h: 9 },
      crop: null,
      audio: {},
    });
  });

  it("keeps the element order and drops only the elements it cannot use", () => {
    const p = parseProject(
      JSON.stringify({
        version: 2,
        fx: [
          { id: "a", kind: "arrow" },
          { id: "b", kind: "sparkle" },
          "not an element",
          { kind: "shine" },
          { id: "c", kind: "grain" },
        ],
        clips: [clip, { id: "z", start: 2, end: 2.005 }],
      }),
    );
    expect(p?.fx.map((e) => e.id)).toEqual(["a", "c"]);
    expect(p?.clips.map((c) => c.id)).toEqual(["c1"]);
  });

  it("reads a list that is not a list as empty and keeps the rest of the document", () => {
    const p = parseProject(JSON.stringify({ version: 2, zooms: { id: "z" }, texts: "x", clips: [clip] }));
    expect(p?.zooms).toEqual([]);
    expect(p?.texts).toEqual([]);
    expect(p?.clips).toHaveLength(1);
  });

  it.each([
    [undefined, null],
    [false, null],
    [null, null],
    [
      { x: 10, y: 20, w: 300, h: 200 },
      { x: 10, y: 20, w: 300, h: 200 },
    ],
    [
      { w: 300, h: 200 },
      { x: 0, y: 0, w: 300, h: 200 },
    ],
    // A crop with no area leaves nothing to draw and reads as no crop.
    [true, null],
    [{ x: 10, y: 10, w: 0, h: 200 }, null],
    [{ x: 10, y: 10, w: 100, h: -5 }, null],
  ])("reads crop %j as %j", (crop, want) => {
    expect(parseProject(JSON.stringify({ version: 2, crop }))?.crop).toEqual(want);
  });

  it.each([
    [
      { w: 4, h: 5 },
      { w: 4, h: 5 },
    ],
    [{ w: "4" }, { w: 16, h: 9 }],
    [
      { w: 0, h: 3 },
      { w: 16, h: 3 },
    ],
    [
      { w: 2, h: -1 },
      { w: 2, h: 9 },
    ],
    ["wide", { w: 16, h: 9 }],
  ])("reads custom aspect %j as %j", (customAR, want) => {
    expect(parseProject(JSON.stringify({ version: 2, customAR }))?.customAR).toEqual(want);
  });

  it("keeps any aspect key that is text", () => {
    expect(parseProject('{"version":2,"aspectKey":"3:2"}')?.aspectKey).toBe("3:2");
    expect(parseProject('{"version":2,"aspectKey":3}')?.aspectKey).toBe("16:9");
  });

  it("reads audio settings per layer and skips an unusable entry alone", () => {
    const p = parseProject(
      JSON.stringify({
        version: 2,
        audio: { mic: { enabled: false, volume: 0.5, gate: "x", normalize: 1 }, system: null },
      }),
    );
    expect(p?.audio).toEqual({ mic: { enabled: false, volume: 0.5, gate: 0, normalize: false } });
    const q = parseProject('{"version":2,"audio":{"system":{"enabled":null}}}');
    expect(q?.audio.system).toEqual({ enabled: true, volume: 1, gate: 0, normalize: false });
  });

  it("never lets a stored __proto__ key replace a prototype", () => {
    const p = parseProject('{"version":2,"audio":{"__proto__":{"enabled":true}},"style":{"__proto__":{}}}');
    expect(Object.getPrototypeOf(p?.audio)).toBe(Object.prototype);
    expect(Object.getPrototypeOf(p?.style)).toBe(Object.prototype);
    expect(p?.audio).toEqual({});
  });
});

describe("style presets", () => {
  it.each([
    ['{"kind":"pelko-style","style":{"bgDim":0.4}}', true],
    ['{"kind":"quillmar-style","version":1}', true],
    ['{"kind":"pelko-project","version":1}', false],
    ['{"version":1}', false],
    ["null", false],
    ["nope", false],
  ])("%s is accepted: %s", (text, accepted) => {
    expect(parseStylePreset(text) !== null).toBe(accepted);
  });

  it("writes the project's look and reads it back", () => {
    const project = parseProject(
      JSON.stringify({ version: 2, style: { background: "#000000" }, aspectKey: "custom", customAR: { w: 3, h: 2 } }),
    );
    if (!project) throw new Error("fixture did not parse");
    const text = stylePresetText(project);
    expect(text).toContain('\n  "kind": "pelko-style"');
    expect(Object.keys(JSON.parse(text))).toEqual(["version", "kind", "style", "aspectKey", "customAR"]);
    expect(parseStylePreset(text)).toEqual({
      version: 1,
      kind: "pelko-style",
      style: project.style,
      aspectKey: "custom",
      customAR: { w: 3, h: 2 },
    });
  });
});
