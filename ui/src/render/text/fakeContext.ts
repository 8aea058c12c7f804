// A 2D context for text tests: records each draw with the state it was drawn in, measures every
// code point as `charWidth` pixels, keeps a save/restore stack, and throws on a negative arcTo
// radius as Chromium does.
import type { Ctx2D } from "../types";

const STATE_KEYS = [
  "fillStyle",
  "strokeStyle",
  "shadowColor",
  "shadowBlur",
  "shadowOffsetX",
  "shadowOffsetY",
  "lineWidth",
  "lineJoin",
] as const;
type StateKey = (typeof STATE_KEYS)[number];
export type DrawState = { [K in StateKey]: string | number };

export interface DrawCall {
  op: string;
  args: unknown[];
  state: DrawState;
}

export function fakeContext(charWidth = 10) {
  let state: DrawState = {
    fillStyle: "#000000",
    strokeStyle: "#000000",
    shadowColor: "rgba(0, 0, 0, 0)",
    shadowBlur: 0,
    shadowOffsetX: 0,
    shadowOffsetY: 0,
    lineWidth: 1,
    lineJoin: "miter",
  };
  const stack: DrawState[] = [];
  const calls: DrawCall[] = [];
  const record =
    (op: string) =>
    (...args: unknown[]) => {
      calls.push({ op, args, state: { ...state } });
    };
  const ctx: Record<string, unknown> = {
    save: () => stack.push({ ...state }),
    restore: () => {
      const top = stack.pop();
      if (top) state = top;
    },
    measureText: (text: string) => ({ width: Array.from(text).length * charWidth }),
    fillText: record("fillText"),
    strokeText: record("strokeText"),
    beginPath: record("beginPath"),
    moveTo: record("moveTo"),
    closePath: record("closePath"),
    // Chromium skips non-finite arguments silently and rejects a negative radius.
    arcTo: (...args: number[]) => {
      if (args.every(Number.isFinite) && args[4] < 0)
        throw Object.assign(new Error("The radius provided is negative."), { name: "IndexSizeError" });
      calls.push({ op: "arcTo", args, state: { ...state } });
    },
  };
  for (const key of STATE_KEYS) {
    Object.defineProperty(ctx, key, {
      get: () => state[key],
      set: (v: string | number) => {
        state = { ...state, [key]: v };
      },
    });
  }
  return { ctx: ctx as unknown as Ctx2D, calls, state: () => state, depth: () => stack.length };
}
