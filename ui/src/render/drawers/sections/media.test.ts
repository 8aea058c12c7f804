import { describe, expect, it } from "vitest";
import { recordingContext } from "../../../testing/recordingContext";
import { testEnv } from "../../../testing/renderEnv";
import type { Ctx2D } from "../../types";
import { drawPlaced } from "./media";

// A drawing kept as it lands between device pixels: laid on whole pixels it must give the pixels
// drawing it directly gives, whatever was drawn before.
describe("placed layers", () => {
  /** Lays a 100 × 50 fill at (x, y) under `setup` and answers what it cost and where it went. */
  function layer() {
    const kept = testEnv();
    let drawn = 0;
    return (x: number, y: number, setup: (ctx: CanvasRenderingContext2D) => void = () => {}, turned = false) => {
      const rec = recordingContext();
      rec.ctx.save();
      setup(rec.ctx);
      const before = drawn;
      const draw = (c: Ctx2D) => {
        drawn++;
        c.fillRect(x, y, 100, 50);
      };
      const laid = drawPlaced(rec.ctx, kept.env, "box", { x, y, w: 100, h: 50 }, draw, turned);
      rec.ctx.restore();
      rec.expectRestored();
      const blit = rec.calls.find((c) => c.name === "drawImage");
      const alphas = rec.calls.filter((c) => c.name === "globalAlpha=").map((c) => c.args[0]);
      return { laid, drewAnew: drawn > before, at: blit?.args.slice(1), alphas, canvases: kept.made.length };
    };
  }

  it.each([
    // From (10.25, 20.5): moved whole pixels, the same pixels one place over; between pixels, drawn anew.
    ["moved by whole pixels", 13.25, 18.5, false, [13, 18]],
    ["moved by a quarter pixel", 10.5, 20.5, true, [10, 20]],
    ["not moved", 10.25, 20.5, false, [10, 20]],
  ])("%s", (_name, x, y, anew, at) => {
    const lay = layer();
    expect(lay(10.25, 20.5).drewAnew).toBe(true);
    const got = lay(x, y);
    expect(got.laid).toBe(true);
    expect(got.drewAnew).toBe(anew);
    expect(got.at).toEqual(at);
  });

  it("two like drawings at two places between pixels keep a canvas each, drawn once", () => {
    const lay = layer();
    lay(10.25, 20);
    lay(300.5, 20);
    expect([lay(10.25, 20).drewAnew, lay(300.5, 20).drewAnew]).toEqual([false, false]);
    expect(lay(10.25, 20).canvases).toBe(2);
  });

  it("a fading drawing is drawn anew at its alpha and laid at full alpha", () => {
    const lay = layer();
    lay(10, 20, (c) => (c.globalAlpha = 0.5));
    const got = lay(10, 20, (c) => (c.globalAlpha = 0.25));
    expect(got.drewAnew).toBe(true);
    expect(got.alphas).toEqual([0.25, 1]);
  });

  it.each([
    ["scaled", (c: CanvasRenderingContext2D) => c.scale(0.9, 0.9)],
    ["turned", (c: CanvasRenderingContext2D) => c.rotate(0.1)],
    ["casting a shadow", (c: CanvasRenderingContext2D) => ((c.shadowColor = "#000"), (c.shadowBlur = 8))],
    ["compositing otherwise", (c: CanvasRenderingContext2D) => (c.globalCompositeOperation = "lighter")],
  ])("a context %s draws directly", (_name, setup) => {
    const got = layer()(10, 20, setup);
    expect([got.laid, got.drewAnew, got.canvases]).toEqual([false, false, 0]);
  });

  it("turned, a drawing at rest is kept; drifting, it is drawn anew only every quarter pixel", () => {
    const lay = layer();
    const turned = (dy: number) => (c: CanvasRenderingContext2D) => (c.translate(0, dy), c.rotate(0.1));
    const got = [0, 0.1, 0.2].map((dy) => lay(10, 20, turned(dy), true));
    expect(got.map((g) => [g.laid, g.drewAnew])).toEqual([
      [true, true],
      [true, false],
      [true, true],
    ]);
  });
});
