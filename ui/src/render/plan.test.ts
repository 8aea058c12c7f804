import { describe, expect, it } from "vitest";
import { fontSpec } from "./text/font";
import { frameFonts } from "./plan";

describe("frameFonts", () => {
  const both = [fontSpec(600, 13, "manrope"), fontSpec(500, 13, "manrope")];
  it.each([
    ["mac", "", both],
    ["tabs", "", both],
    ["strip", "", []],
    ["strip", "Step one", both],
    ["mat", "Step one", both],
    ["outline", "Step one", []],
    ["none", "", []],
  ] as const)("%s titled %j waits for %j", (frame, frameTitle, want) => {
    expect(frameFonts({ frame, frameTitle })).toEqual(want);
  });
});
