import { describe, expect, it } from "vitest";
import { boolOr, fontKeyOr, layOver, numberOr, stringList, stringOr } from "./guards";

describe("value guards", () => {
  it.each([
    [2.5, 2.5],
    [0, 0],
    [Number.NaN, 7],
    [Number.POSITIVE_INFINITY, 7],
    ["3", 7],
    [null, 7],
    [undefined, 7],
  ])("numberOr(%s, 7) is %s", (v, want) => {
    expect(numberOr(v, 7)).toBe(want);
  });

  it("keeps only values of the expected type", () => {
    expect(stringOr("", "d")).toBe("");
    expect(stringOr(1, "d")).toBe("d");
    expect(boolOr(false, true)).toBe(false);
    expect(boolOr("false", true)).toBe(true);
    expect(stringList(["a", 1, null, "b"])).toEqual(["a", "b"]);
    expect(stringList("a")).toEqual([]);
    expect(fontKeyOr("mono", "manrope")).toBe("mono");
    expect(fontKeyOr("Mono", "manrope")).toBe("manrope");
  });

  it("never lets a stored __proto__ key replace the prototype", () => {
    const stored = JSON.parse('{"__proto__": {"polluted": true}, "a": 1}');
    const out = layOver({ a: 0, b: 2 }, stored);
    expect(Object.getPrototypeOf(out)).toBe(Object.prototype);
    expect(out).toEqual({ a: 1, b: 2 });
    expect((out as Record<string, unknown>).polluted).toBeUndefined();
  });
});
