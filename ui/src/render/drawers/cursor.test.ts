import { describe, expect, it } from "vitest";
import { recordingContext, type Call } from "../../testing/recordingContext";
import { cursorPaintOf, cursorStyleCatalogue, drawCursor, type CursorImage, type CursorPaint } from "./cursor";

/** Draws one pointer and answers the canvas-space box of its path points and its calls. */
function drawn(style: string, size: number, pressed = false, paint: CursorPaint | null = null, image: CursorImage | null = null) {
  const rec = recordingContext();
  const xs: number[] = [];
  const ys: number[] = [];
  const ctx = new Proxy(rec.ctx, {
    get(target, key) {
      const value = Reflect.get(target, key) as unknown;
      if (key !== "moveTo" && key !== "lineTo" && key !== "arc" && key !== "arcTo") return value;
      return (...args: number[]) => {
        const m = target.getTransform();
        const [x, y] = args;
        xs.push(m.a * x + m.c * y + m.e);
        ys.push(m.b * x + m.d * y + m.f);
        return (value as (...a: number[]) => void)(...args);
      };
    },
    set: (target, key, value) => Reflect.set(target, key, value),
  });
  drawCursor(ctx, style, paint, 100, 50, size, pressed, image);
  rec.expectRestored();
  const writes = (name: string) => rec.calls.filter((c: Call) => c.name === name).map((c) => c.args[0]);
  return { minX: Math.min(...xs), minY: Math.min(...ys), height: Math.max(...ys) - Math.min(...ys), calls: rec.calls, writes };
}

const picture = (width: number, height: number, hotX = 0.08, hotY = 0.06): CursorImage => ({
  source: {} as CanvasImageSource,
  width,
  height,
  hotX,
  hotY,
});

describe("drawCursor", () => {
  it.each([
    ["1:1", 1, 20.1 * 1.6],
    ["zoomed twice", 2, 2 * 20.1 * 1.6],
  ])("an arrow at cursorScale 1.6, %s, is %f px tall with its tip on the hotspot", (_name, k, height) => {
    const arrow = drawn("arrow", 24 * 1.6 * k);
    expect(arrow.height).toBeCloseTo(height, 6);
    expect([arrow.minX, arrow.minY]).toEqual([100, 50]);
  });

  it.each([
    ["arrow", 0.88],
    ["arrow-dark", 0.88],
    ["mac", 0.88],
    ["solar", 0.88],
    ["pointer", 0.88],
    ["hand", 0.9],
  ])("%s pressed is %f as tall, and leaves the context as it found it", (style, factor) => {
    expect(drawn(style, 40, true).height / drawn(style, 40).height).toBeCloseTo(factor, 6);
  });

  it("a paint colours only what it names; the dark arrow's defaults are near-black with a light outline", () => {
    const body = drawn("arrow", 38, false, cursorPaintOf("#ff6b6b", ""));
    expect(body.writes("fillStyle=")).toEqual(["#ff6b6b"]);
    expect(body.writes("strokeStyle=")).toEqual(["rgba(0,0,0,0.85)"]);
    const dark = drawn("arrow-dark", 38, false, cursorPaintOf("", ""));
    expect(dark.writes("fillStyle=")).toEqual(["#111"]);
    expect(dark.writes("strokeStyle=")).toEqual(["rgba(255,255,255,0.9)"]);
  });

  it("fills under the shadow, then strokes with the shadow off", () => {
    const names = drawn("hand", 38).calls.map((c) => (c.name === "shadowColor=" ? `shadow ${String(c.args[0])}` : c.name));
    const fill = names.indexOf("fill");
    expect(names.lastIndexOf("shadow rgba(0,0,0,0.4)", fill)).toBeGreaterThan(-1);
    expect(names.indexOf("shadow rgba(0,0,0,0)", fill)).toBeLessThan(names.indexOf("stroke"));
  });

  it.each([
    ["512 px wide", picture(512, 512), 100 - 0.08 * 1.6 * 30, 50 - 0.06 * 1.6 * 30],
    ["24 px wide", picture(24, 36), 100 - 0.08 * 1.6 * 30, 50 - 0.06 * 1.6 * 45],
    ["centred hotspot", picture(64, 32, 0.5, 0.5), 100 - 0.8 * 30, 50 - 0.4 * 30],
    ["0 px wide", picture(0, 0), 100, 50],
  ])("a custom picture %s is drawn 1.6 × size wide about its hotspot", (_name, image, left, top) => {
    const [, x, y, w, h] = drawn("custom", 30, false, null, image).calls.find((c) => c.name === "drawImage")!.args as number[];
    expect([x, y]).toEqual([expect.closeTo(left, 9), expect.closeTo(top, 9)]);
    expect(w).toBeCloseTo(image.width === 0 ? 0 : 48, 9);
    expect(h).toBeCloseTo((image.height / Math.max(1, image.width)) * 48, 9);
  });

  it("a pressed custom picture is 0.9 as wide", () => {
    const args = drawn("custom", 30, true, null, picture(100, 100)).calls.find((c) => c.name === "drawImage")!.args;
    expect(args[3]).toBeCloseTo(0.9 * 48, 9);
  });

  it("custom without a picture is the default arrow, whatever the paint", () => {
    const custom = drawn("custom", 38, false, { fill: "#00f", outline: "#0f0" });
    expect(custom.writes("fillStyle=")).toEqual(["#fff"]);
    expect(custom.height).toBeCloseTo(drawn("arrow", 38).height, 9);
  });

  it.each(["none", "toString", "laser", ""])("%j draws nothing", (style) => {
    expect(drawn(style, 38).calls).toEqual([]);
  });

  it("the catalogue lists the eight looks in panel order", () => {
    expect(cursorStyleCatalogue.map((s) => `${s.key}:${s.label}`)).toEqual([
      "arrow:Arrow",
      "arrow-dark:Dark",
      "mac:Mac",
      "solar:Solar",
      "pointer:Pointer",
      "hand:Hand",
      "custom:Custom",
      "none:Hidden",
    ]);
  });
});
