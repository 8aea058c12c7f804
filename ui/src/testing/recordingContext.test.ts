import { describe, expect, it } from "vitest";
import { drawRecorded, recordingContext } from "./recordingContext";

type Drawer = (ctx: CanvasRenderingContext2D) => void;

describe("the recording context", () => {
  it.each<[string, Drawer]>([
    [
      "everything inside save/restore",
      (ctx) => {
        ctx.save();
        ctx.globalAlpha = 0.5;
        ctx.filter = "blur(4px)";
        ctx.globalCompositeOperation = "multiply";
        ctx.translate(10, 20);
        ctx.shadowBlur = 8;
        ctx.rect(0, 0, 5, 5);
        ctx.clip();
        ctx.restore();
      },
    ],
    [
      "nested pairs",
      (ctx) => {
        ctx.save();
        ctx.scale(2, 2);
        ctx.save();
        ctx.rotate(1);
        ctx.restore();
        ctx.restore();
      },
    ],
    [
      "a transform undone by its inverse",
      (ctx) => {
        ctx.translate(10, 20);
        ctx.translate(-10, -20);
      },
    ],
    [
      "a value written back",
      (ctx) => {
        const alpha = ctx.globalAlpha;
        ctx.globalAlpha = alpha * 0.5;
        ctx.fillRect(0, 0, 1, 1);
        ctx.globalAlpha = alpha;
      },
    ],
    [
      "styles that are not checked",
      (ctx) => {
        ctx.fillStyle = ctx.createLinearGradient(0, 0, 1, 1);
        ctx.font = "700 20px serif";
      },
    ],
  ])("passes a drawer that leaves the state as it found it: %s", (_name, draw) => {
    expect(() => drawRecorded(draw)).not.toThrow();
  });

  it.each<[string, Drawer, RegExp]>([
    ["alpha", (ctx) => void (ctx.globalAlpha = 0.3), /globalAlpha left at 0.3 \(was 1\)/],
    ["filter", (ctx) => void (ctx.filter = "blur(2px)"), /filter/],
    ["composite mode", (ctx) => void (ctx.globalCompositeOperation = "lighter"), /globalCompositeOperation/],
    ["translate", (ctx) => ctx.translate(5, 0), /transform left at \[1,0,0,1,5,0\]/],
    ["setTransform", (ctx) => ctx.setTransform(2, 0, 0, 2, 0, 0), /transform/],
    ["rotate", (ctx) => ctx.rotate(0.5), /transform/],
    ["shadow", (ctx) => void (ctx.shadowColor = "#000"), /shadowColor/],
    ["shadow offset", (ctx) => void (ctx.shadowOffsetY = 3), /shadowOffsetY/],
    ["clip", (ctx) => ctx.clip(), /clips left at 1/],
    ["save without restore", (ctx) => ctx.save(), /1 save\(\) without restore\(\)/],
    ["restore without save", (ctx) => ctx.restore(), /restore\(\) without a matching save\(\)/],
    [
      "a change made after the restore",
      (ctx) => {
        ctx.save();
        ctx.restore();
        ctx.globalAlpha = 0.9;
      },
      /globalAlpha/,
    ],
  ])("fails a drawer that leaves %s changed", (_name, draw, message) => {
    expect(() => drawRecorded(draw)).toThrow(message);
  });

  it.each<[string, Drawer]>([
    ["arc", (ctx) => ctx.arc(0, 0, -1, 0, 1)],
    ["arcTo", (ctx) => ctx.arcTo(0, 0, 1, 1, -0.5)],
    ["ellipse", (ctx) => ctx.ellipse(0, 0, 2, -1, 0, 0, 1)],
    ["createRadialGradient", (ctx) => void ctx.createRadialGradient(0, 0, -1, 0, 0, 5)],
  ])("throws as a browser does on a negative radius: %s", (_name, draw) => {
    expect(() => drawRecorded(draw)).toThrow(/radius provided \(-[\d.]+\) is negative/);
    expect(() => drawRecorded((ctx) => ctx.arc(0, 0, 0, 0, 1))).not.toThrow();
  });

  it("logs every call and write in order, with its arguments", () => {
    const calls = drawRecorded((ctx) => {
      ctx.save();
      ctx.fillStyle = "#ff0000";
      ctx.fillRect(1, 2, 3, 4);
      ctx.fillText("hi", 5, 6);
      ctx.restore();
    });
    expect(calls).toEqual([
      { name: "save", args: [] },
      { name: "fillStyle=", args: ["#ff0000"] },
      { name: "fillRect", args: [1, 2, 3, 4] },
      { name: "fillText", args: ["hi", 5, 6] },
      { name: "restore", args: [] },
    ]);
  });

  it("reads back what it holds: restored values, the composed transform, the canvas size", () => {
    const { ctx } = recordingContext(640, 360);
    ctx.save();
    ctx.globalAlpha = 0.25;
    ctx.translate(10, 0);
    ctx.scale(2, 3);
    expect(ctx.globalAlpha).toBe(0.25);
    const m = ctx.getTransform();
    expect([m.a, m.b, m.c, m.d, m.e, m.f]).toEqual([2, 0, 0, 3, 10, 0]);
    ctx.restore();
    expect(ctx.globalAlpha).toBe(1);
    expect(ctx.getTransform().isIdentity).toBe(true);
    expect([ctx.canvas.width, ctx.canvas.height]).toEqual([640, 360]);
  });
});
