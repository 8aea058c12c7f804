import { describe, expect, it } from "vitest";
import { graphemes } from "./graphemes";

describe("graphemes", () => {
  it.each([
    ["plain letters", "abc", ["a", "b", "c"]],
    ["empty", "", []],
    ["skin tone", "a👍🏽b", ["a", "👍🏽", "b"]],
    ["flag", "🇩🇪!", ["🇩🇪", "!"]],
    ["joined family", "👨‍👩‍👧x", ["👨‍👩‍👧", "x"]],
    ["combining accent", "e\u0301t", ["e\u0301", "t"]],
    ["keycap", "1\uFE0F\u20E3", ["1\uFE0F\u20E3"]],
  ])("%s", (_name, text, expected) => {
    expect(graphemes(text)).toEqual(expected);
    expect(graphemes(text).join("")).toBe(text);
  });
});
