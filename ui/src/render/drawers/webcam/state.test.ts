import { describe, expect, it } from "vitest";
import { normalizeWebcamSegment, type WebcamSegment } from "../../../model/elements/webcamSegment";
import { defaultStyle } from "../../../model/style";
import { activeWebcamState } from "./state";

interface Block {
  id: string;
  start: number;
  end: number;
  transition?: string;
  transitionDur?: number;
  outro?: boolean;
  enabled?: boolean;
}

// Each block's look carries its id as its label, so a state tells which block's look it holds.
function segs(blocks: Block[]): WebcamSegment[] {
  return blocks.map(
    ({ enabled = true, ...b }) => normalizeWebcamSegment({ ...b, style: { label: b.id, enabled } }) as WebcamSegment,
  );
}

function project(blocks: Block[], master = true) {
  const style = defaultStyle();
  style.webcam = { ...style.webcam, enabled: master, label: "project" };
  return { style, webcamSegs: segs(blocks) };
}

const A: Block = { id: "a", start: 0, end: 2 };
const fadeB: Block = { id: "b", start: 2, end: 4, transition: "fade", transitionDur: 0.5 };

interface Want {
  look: string | null;
  previous: string | null;
  progress: number;
  kind: string;
  out: number;
}

describe("the look in force", () => {
  it.each<[string, Block[], number, Want, boolean?]>([
    ["the master switch off hides every block", [A], 1, { look: null, previous: null, progress: 1, kind: "cut", out: 1 }, false],
    ["without blocks the project's look", [], 5, { look: "project", previous: null, progress: 1, kind: "cut", out: 1 }],
    ["inside a cut block", [A], 0.01, { look: "a", previous: null, progress: 1, kind: "cut", out: 1 }],
    ["outside every block", [A], 2.5, { look: null, previous: null, progress: 1, kind: "cut", out: 1 }],
    ["a block's end is outside it", [A], 2, { look: null, previous: null, progress: 1, kind: "cut", out: 1 }],
    [
      "in a gap between two blocks",
      [A, { ...fadeB, start: 3 }],
      2.5,
      { look: null, previous: null, progress: 1, kind: "cut", out: 1 },
    ],
    [
      "a fade entering from the adjacent block",
      [A, fadeB],
      2.25,
      { look: "b", previous: "a", progress: 0.5, kind: "fade", out: 1 },
    ],
    [
      "a block ending 0.015 s before still hands over",
      [{ ...A, end: 1.985 }, fadeB],
      2.25,
      { look: "b", previous: "a", progress: 0.5, kind: "fade", out: 1 },
    ],
    [
      "a fade after a gap enters from nothing",
      [{ ...A, end: 1.9 }, fadeB],
      2.25,
      { look: "b", previous: null, progress: 0.5, kind: "fade", out: 1 },
    ],
    [
      "a previous block with its camera off gives no previous look",
      [{ ...A, enabled: false }, fadeB],
      2.25,
      { look: "b", previous: null, progress: 0.5, kind: "fade", out: 1 },
    ],
    [
      "a block with its camera off only fades the previous one out",
      [A, { ...fadeB, enabled: false }],
      2.25,
      { look: null, previous: "a", progress: 0.5, kind: "fade", out: 1 },
    ],
    [
      "a morph at its first instant",
      [A, { ...fadeB, transition: "morph" }],
      2,
      { look: "b", previous: "a", progress: 0, kind: "morph", out: 1 },
    ],
    ["once the entrance is over", [A, fadeB], 2.5, { look: "b", previous: null, progress: 1, kind: "cut", out: 1 }],
    [
      "a transition under 0.02 s snaps",
      [A, { ...fadeB, transitionDur: 0.015 }],
      2.001,
      { look: "b", previous: null, progress: 1, kind: "cut", out: 1 },
    ],
    [
      "a negative duration snaps",
      [A, { ...fadeB, transitionDur: -1 }],
      2.001,
      { look: "b", previous: null, progress: 1, kind: "cut", out: 1 },
    ],
  ])("%s", (_name, blocks, t, want, master = true) => {
    const s = activeWebcamState(project(blocks, master), t);
    expect({ ...s, look: s.look?.label ?? null, previous: s.previous?.label ?? null }).toEqual({
      ...want,
      progress: expect.closeTo(want.progress, 9),
    });
  });
});

describe("the exit", () => {
  const outro: Block = { id: "a", start: 0, end: 2, transition: "fade", transitionDur: 0.5, outro: true };
  it.each<[string, Block[], number, { out: number; kind: string }]>([
    ["plays at the end of the last block", [outro], 1.75, { out: 0.5, kind: "fade" }],
    ["kind reads cut before the exit starts", [outro], 1, { out: 1, kind: "cut" }],
    ["an adjacent fade block takes over: no exit", [outro, fadeB], 1.75, { out: 1, kind: "cut" }],
    ["an adjacent cut block does not take over", [outro, { ...fadeB, transition: "cut" }], 1.75, { out: 0.5, kind: "fade" }],
    [
      "a next block with its camera off does not take over",
      [outro, { ...fadeB, enabled: false }],
      1.75,
      { out: 0.5, kind: "fade" },
    ],
    ["a next block 0.05 s later does not take over", [outro, { ...fadeB, start: 2.05 }], 1.75, { out: 0.5, kind: "fade" }],
    ["a cut block has no exit", [{ ...outro, transition: "cut" }], 1.9, { out: 1, kind: "cut" }],
    ["without outro no exit", [{ ...outro, outro: false }], 1.9, { out: 1, kind: "cut" }],
    ["a morph exit reads morph", [{ ...outro, transition: "morph" }], 1.9, { out: 0.2, kind: "morph" }],
  ])("%s", (_name, blocks, t, want) => {
    const s = activeWebcamState(project(blocks), t);
    expect(s.out).toBeCloseTo(want.out, 9);
    expect(s.kind).toBe(want.kind);
    expect(s.look?.label).toBe("a");
  });

  it("an entrance and an exit of a short block run together", () => {
    const s = activeWebcamState(project([{ ...outro, end: 0.6 }]), 0.2);
    expect(s.progress).toBeCloseTo(0.4, 9);
    expect(s.out).toBeCloseTo(0.8, 9);
    expect(s.kind).toBe("fade");
  });
});
