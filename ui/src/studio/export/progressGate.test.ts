import { expect, it } from "vitest";
import { progressGate } from "./progressGate";

it.each([
  {
    why: "reports of one stage show at most every 500 ms",
    reports: [
      ["Rendering", 0],
      ["Rendering · 0:40 left", 120],
      ["Rendering · 0:40 left", 240],
      ["Rendering · 0:39 left", 499],
      ["Rendering · 0:39 left", 500],
      ["Rendering · 0:38 left", 980],
      ["Rendering · 0:38 left", 1000],
    ],
    shown: [true, false, false, false, true, false, true],
  },
  {
    why: "a new stage shows at once, however soon",
    reports: [
      ["Mixing audio", 0],
      ["Encoding audio", 10],
      ["Opening the recording", 20],
      ["Rendering", 30],
      ["Rendering · 0:01 left", 400],
      ["Finalizing video", 410],
      ["Writing file", 420],
      ["Done", 430],
    ],
    shown: [true, true, true, true, false, true, true, true],
  },
  {
    why: "a held report does not move the mark: the next one due shows",
    reports: [
      ["Rendering · 0:30 left", 0],
      ["Rendering · 0:30 left", 300],
      ["Rendering · 0:29 left", 600],
      ["Rendering · 0:29 left", 900],
      ["Rendering · 0:28 left", 1100],
    ],
    shown: [true, false, true, false, true],
  },
])("$why", ({ reports, shown }) => {
  const gate = progressGate();
  expect(reports.map(([stage, at]) => gate(stage as string, at as number))).toEqual(shown);
});
