import { describe, expect, it } from "vitest";
import { testEnv } from "../../testing/renderEnv";
import { recordingContext } from "../../testing/recordingContext";
import { fewerPasses, filterGroups, functionMatrix, type ColourMatrix } from "./colourMatrix";
import { gradeLooks } from "./looks";

const apply = (m: ColourMatrix, c: number[]) => m.map((r) => r[0] * c[0] + r[1] * c[1] + r[2] * c[2] + r[3]);
const clamp = (c: number[]) => c.map((v) => Math.min(1, Math.max(0, v)));

/** The chain as the canvas runs it: each function a pass, clamped after each. */
function chain(filter: string, colour: number[]): number[] {
  let out = colour;
  for (const [, name, arg] of filter.matchAll(/([a-z-]+)\(([^)]*)\)/g))
    out = clamp(apply(functionMatrix(name, Number(arg))!, out));
  return out;
}

const COLOURS = [
  [0, 0, 0],
  [1, 1, 1],
  [1, 0, 0],
  [0.1, 0.9, 0.2],
  [0.8, 0.55, 0.05],
  [0.5, 0.5, 0.5],
];

describe("colour filter groups", () => {
  it.each([
    // A clamp that no later function can undo joins the two passes; one that matters keeps them apart.
    ["saturate(1.1) contrast(1.03)", 1],
    ["saturate(0) contrast(1.35) brightness(0.96)", 2],
    ["contrast(0.82) brightness(1.06) saturate(0.85)", 1],
    ["saturate(1.5) brightness(0.9)", 2],
    ["saturate(1.5) saturate(0.5)", 2],
    ["brightness(0.5) saturate(2)", 1],
  ])("%s runs as %s matrix pass(es), each colour as the chain gives it", (filter, count) => {
    const groups = filterGroups(filter)!;
    expect(groups).toHaveLength(count);
    for (const colour of COLOURS) {
      const grouped = groups.reduce((c, m) => clamp(apply(m, c)), colour);
      chain(filter, colour).forEach((v, i) => expect(grouped[i]).toBeCloseTo(v, 9));
    }
  });

  it.each(["blur(2px)", "saturate(1) hue-rotate(20deg)", "none", "", "saturate(-1)", "saturate(1) junk"])(
    "%j is left as it stands",
    (filter) => expect(filterGroups(filter)).toBeNull(),
  );

  it("an offscreen canvas keeps every look's chain and has no pixel read", () => {
    const { ctx, names } = recordingContext(640, 360);
    for (const look of gradeLooks) expect(fewerPasses(ctx, testEnv().env, look.filter)).toBeNull();
    expect(names()).toEqual([]);
  });
});
