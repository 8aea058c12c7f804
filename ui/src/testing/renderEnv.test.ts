import { describe, expect, it } from "vitest";
import { testEnv } from "./renderEnv";

describe("the fake env keeps work canvases and caches as the page does", () => {
  it("a scratch canvas is one canvas per name, grown and never shrunk, fresh only once", () => {
    const { env } = testEnv();
    const first = env.scratch("blur", 100, 50)!;
    const wider = env.scratch("blur", 300, 20)!;
    const smaller = env.scratch("blur", 10, 10)!;
    expect([first.fresh, wider.fresh, smaller.fresh]).toEqual([true, false, false]);
    expect(wider.canvas).toBe(first.canvas);
    expect([smaller.canvas.width, smaller.canvas.height]).toEqual([300, 50]);
    expect(env.scratch("plane", 8, 8)!.canvas).not.toBe(first.canvas);
  });

  it("a cache is the same Map for a name, another for another name", () => {
    const { env } = testEnv();
    env.cache<number>("backing").set("k", 1);
    expect(env.cache<number>("backing").get("k")).toBe(1);
    expect(env.cache("frame").size).toBe(0);
  });

  it("without a 2D context scratch and new canvases answer null", () => {
    const { env } = testEnv(undefined, { noCanvas: true });
    expect([env.scratch("blur", 4, 4), env.canvas(4, 4)]).toEqual([null, null]);
    expect(testEnv().env.canvas(4, 4)!.canvas).toMatchObject({ width: 4, height: 4 });
  });
});
