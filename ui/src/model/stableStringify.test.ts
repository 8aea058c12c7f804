import { describe, expect, it } from "vitest";
import { stableStringify } from "./stableStringify";

describe("stableStringify", () => {
  it("orders keys at every depth and keeps list order, without spaces", () => {
    expect(stableStringify({ b: [3, 1, { z: 1, y: 2 }], a: { d: 1, c: "x" } })).toBe(
      '{"a":{"c":"x","d":1},"b":[3,1,{"y":2,"z":1}]}',
    );
  });

  it("orders integer-like keys by code unit, not numerically", () => {
    expect(stableStringify({ "9": 1, "10": 2, a: 3 })).toBe('{"10":2,"9":1,"a":3}');
  });

  it("gives the same text for states that differ only in key order", () => {
    expect(stableStringify({ x: 1, y: { p: 1, q: 2 } })).toBe(stableStringify({ y: { q: 2, p: 1 }, x: 1 }));
  });

  it.each([
    [{ a: undefined, b: 1 }, '{"b":1}'],
    [[undefined, Number.NaN], "[null,null]"],
    ['a"b', '"a\\"b"'],
    [null, "null"],
  ])("writes %j as JSON does", (value, want) => {
    expect(stableStringify(value)).toBe(want);
    expect(JSON.parse(want)).toEqual(JSON.parse(JSON.stringify(value)));
  });
});
