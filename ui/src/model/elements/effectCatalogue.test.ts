import { describe, expect, it } from "vitest";
import { effectBaseDefaults, effectKinds, normalizeEffect, type Effect } from "./effect";
import { effectCatalogue, effectDurations, effectKindDefaults, newEffect, stickerSets } from "./effectCatalogue";

describe("effect catalogue", () => {
  it("lists every kind once, in the kinds' order, with a label and a hint", () => {
    expect(effectCatalogue.map((r) => r.key)).toEqual([...effectKinds]);
    for (const row of effectCatalogue) expect(row.label && row.hint).toBeTruthy();
    expect(Object.keys(effectDurations).sort()).toEqual([...effectKinds].sort());
    expect(Object.keys(effectKindDefaults).sort()).toEqual([...effectKinds].sort());
  });

  it("has 26 region, 9 frame and 3 camera kinds; the region kinds but loupe and shine, and split, need a region", () => {
    const keys = (keep: (r: (typeof effectCatalogue)[number]) => boolean) => effectCatalogue.filter(keep).map((r) => r.key);
    const count = (family: string) => keys((r) => r.family === family).length;
    expect([count("region"), count("frame"), count("camera")]).toEqual([26, 9, 3]);
    const expected = [...keys((r) => r.family === "region" && r.key !== "loupe" && r.key !== "shine"), "split"];
    expect(keys((r) => r.needsRegion).sort()).toEqual(expected.sort());
  });

  it("keeps the texts the panel shows as they stand", () => {
    const row = (key: string) => effectCatalogue.find((r) => r.key === key)!;
    expect(row("steps").hint).toBe('A "Step 2 of 5" pill with a progress bar that advances. Drag it on the preview.');
    expect([row("shake").label, row("colorpop").label, row("dimmer").label]).toEqual(["Impact", "Colour pop", "Dim"]);
    expect(effectKindDefaults.tooltip.body).toBe("Hold Shift while dragging\nto keep the ratio.");
  });

  it("every default is a field the stored effect has, of the base's type, and survives the normaliser", () => {
    for (const kind of effectKinds) {
      for (const [key, value] of Object.entries(effectKindDefaults[kind]))
        expect(typeof value, `${kind}.${key}`).toBe(typeof effectBaseDefaults[key as keyof typeof effectBaseDefaults]);
      const e = newEffect(kind, 1, 60, [], "z1");
      expect(normalizeEffect(JSON.parse(JSON.stringify(e)))).toEqual(e);
    }
  });

  it("has four sticker sets of 16 emoji", () => {
    expect(stickerSets.map((s) => s.label)).toEqual(["Reactions", "Marks", "Pointers", "Objects"]);
    for (const set of stickerSets) expect(new Set(set.emoji).size).toBe(16);
  });
});

describe("newEffect", () => {
  const callout = (id: string): Effect => newEffect("callout", 0, 60, [], id);

  it.each([
    ["in the middle", "check", 3, 60, [3, 5.5]],
    ["before the start", "check", -2, 60, [0, 2.5]],
    ["a sticker 1 s before the end of 10 s", "sticker", 9, 10, [9, 10]],
    ["at the very end: 0.1 s, starting earlier", "sticker", 10, 10, [9.9, 10]],
    ["past the end", "sticker", 12, 10, [9.9, 10]],
    ["in a recording shorter than 0.1 s: all of it", "shine", 0.05, 0.05, [0, 0.05]],
  ])("%s", (_, kind, playhead, duration, [start, end]) => {
    const e = newEffect(kind as Effect["kind"], playhead as number, duration as number, [], "z9");
    expect(e.start).toBeCloseTo(start, 9);
    expect(e.end).toBeCloseTo(end, 9);
  });

  it("lays the kind's defaults over the base and numbers callouts after those in the list", () => {
    const list = [callout("a"), newEffect("arrow", 0, 60, [], "b"), callout("c")];
    const e = newEffect("callout", 2, 60, list, "z1");
    expect(e).toMatchObject({ id: "z1", kind: "callout", number: 3, transition: 0.6, text: "Click here", w: 0.3 });
    expect(newEffect("confetti", 2, 60, list, "z2").number).toBe(120);
    expect(newEffect("arrow", 2, 60, list, "z3")).toMatchObject({ number: 1, color: "#ff4d4d", lx: 0.7 });
  });
});
