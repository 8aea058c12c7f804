import { describe, expect, it } from "vitest";
import { hexFieldColor, pasteIntoHexField } from "./hexField";

describe("hex field", () => {
  it.each([
    ["F0A", "#ff00aa"],
    ["ff00aa", "#ff00aa"],
    ["FF00AA", "#ff00aa"],
    ["#ff00aa", "#ff00aa"],
    [" f-0 a", "#ff00aa"],
    ["12345", null],
    ["1234567", null],
    ["", null],
    ["ghijkl", null],
  ])("applying %j gives %j (null restores the field)", (text, color) => {
    expect(hexFieldColor(text)).toBe(color);
  });

  it.each([
    // field, selection, pasted, result
    ["FFFFFF", [6, 6], "#ff00aa", "FF00AA"],
    ["FFFFFF", [0, 6], " #F0A ", "F0A"],
    ["", [0, 0], "ff00aa", "FF00AA"],
    ["12", [2, 2], "3x4", "1234"],
    ["1234", [1, 3], "abcdef99", "1ABCDE"],
  ])("pasting into %j at %j: %j gives %j", (field, [start, end], pasted, result) => {
    expect(pasteIntoHexField(field, start, end, pasted)).toBe(result);
  });

  it("a pasted colour with its hash sign is accepted when applied", () => {
    expect(hexFieldColor(pasteIntoHexField("FFFFFF", 0, 6, "#ff00aa"))).toBe("#ff00aa");
  });
});
