import { describe, expect, it } from "vitest";
import { normalizeCamera3DBlock, type Camera3DBlock, type Pose3D } from "../../model/elements/camera3d";
import { recordingContext, type Call } from "../../testing/recordingContext";
import { testEnv } from "../../testing/renderEnv";
import { camera3DAt, camera3DEase, camera3DPoseAt, drawCameraPlane, planeGrid, type Camera3DState } from "./camera3d";

function block(patch: Record<string, unknown> = {}): Camera3DBlock {
  const b = normalizeCamera3DBlock({ id: "m", start: 10, end: 14, preset: "tilt-in", float: 0, ...patch });
  if (!b) throw new Error("the fixture block did not read");
  return b;
}

const pose = (patch: Partial<Pose3D>): Pose3D => ({ rx: 0, ry: 0, rz: 0, x: 0, y: 0, scale: 1, ...patch });

function state(p: Partial<Pose3D>, patch: Partial<Camera3DState> = {}): Camera3DState {
  return { pose: pose(p), edgeBlur: 0, full: 0, shadow: 0, lighting: 0, reflection: 0, ...patch };
}

const surface = { width: 400, height: 200 } as unknown as CanvasImageSource;

/** Draws the plane of a 400 × 200 card on a 1000 × 600 canvas; answers the calls, checked for restored state. */
function drawn(s: Camera3DState, background = "flame"): Call[] {
  const rec = recordingContext(1000, 600);
  drawCameraPlane(rec.ctx, surface, 400, 200, s, 1000, 600, background);
  rec.expectRestored();
  return rec.calls;
}

const tiles = (calls: Call[]) => calls.filter((c) => c.name === "drawImage");

/** The transform each tile was drawn under. */
function tileTransforms(calls: Call[]): number[][] {
  const out: number[][] = [];
  let current: number[] = [];
  for (const c of calls) {
    if (c.name === "setTransform" && c.args.length === 6) current = c.args as number[];
    if (c.name === "drawImage") out.push(current);
  }
  return out;
}

const apply = (m: number[], x: number, y: number) => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];

describe("3D camera easings", () => {
  it.each([
    ["linear", 0.25, 0.25],
    ["snappy", 0.5, 0.9375],
    ["smooth", 0.25, 0.15625],
    ["cinematic", 0.25, 0.0625],
    ["cinematic", 0.75, 0.9375],
    ["spring", 0.5, 1 - Math.cos(1.1 * Math.PI) * Math.exp(-2.5) * 0.5],
    ["bouncy", 0.25, 0.0625],
    [undefined, 0.75, 0.9375],
  ])("%s at %s", (name, x, want) => {
    expect(camera3DEase(name, x)).toBeCloseTo(want, 12);
  });

  it.each(["linear", "snappy", "spring", "smooth", "cinematic"])("%s runs from 0 to 1 and holds outside", (name) => {
    expect(camera3DEase(name, 0)).toBeCloseTo(0, 12);
    expect(camera3DEase(name, 1)).toBeCloseTo(1, 12);
    expect(camera3DEase(name, -2)).toBeCloseTo(0, 12);
    expect(camera3DEase(name, 3)).toBeCloseTo(1, 12);
  });
});

describe("camera3DPoseAt", () => {
  it("travels from the start pose to the end pose over the whole block, eased", () => {
    const b = block({ ease: "linear", from: pose({ rx: 20, x: 0.1, scale: 0.8 }), to: pose({ rx: 0, x: -0.1, scale: 1.2 }) });
    expect(camera3DPoseAt(b, 10)).toEqual(pose({ rx: 20, x: 0.1, scale: 0.8 }));
    const mid = camera3DPoseAt(b, 12);
    expect(mid.rx).toBeCloseTo(10, 12);
    expect(mid.x).toBeCloseTo(0, 12);
    expect(mid.scale).toBeCloseTo(1, 12);
    expect(camera3DPoseAt(b, 14)).toEqual(pose({ scale: 1.2, x: -0.1 }));
  });

  it('"isometric" holds its pose; with float 0.3 its tilt sways by up to ±0.96 degrees', () => {
    const b = block({ preset: "isometric", from: undefined, to: undefined, float: 0.3, floatSpeed: 1, start: 0, end: 60 });
    let [low, high] = [Infinity, -Infinity];
    for (let t = 0; t <= 60; t += 0.01) {
      const p = camera3DPoseAt(b, t);
      [low, high] = [Math.min(low, p.rx), Math.max(high, p.rx)];
      expect(p.scale).toBe(0.92);
    }
    expect(high - 18).toBeCloseTo(0.96, 3);
    expect(18 - low).toBeCloseTo(0.96, 3);
  });

  it("sways faster with floatSpeed and not at all with float 0", () => {
    const slow = block({ float: 0.5, floatSpeed: 1 });
    const fast = block({ float: 0.5, floatSpeed: 2 });
    expect(camera3DPoseAt(fast, 11).rz - camera3DPoseAt(fast, 10).rz).toBeCloseTo(
      camera3DPoseAt(slow, 12).rz - camera3DPoseAt(slow, 10).rz,
      12,
    );
    const still = block({ float: 0, ease: "linear", from: pose({}), to: pose({}) });
    expect(camera3DPoseAt(still, 11.3)).toEqual(pose({}));
  });
});

describe("camera3DAt", () => {
  const weight = (blocks: Camera3DBlock[], t: number) => camera3DAt(blocks, t)?.shadow ?? 0;

  it("is nothing outside every block, at a block's start and at its end", () => {
    const b = block({ shadow: 1 });
    for (const t of [0, 9.99, 10, 14, 20]) expect(camera3DAt([b], t)).toBeNull();
    expect(camera3DAt([], 12)).toBeNull();
  });

  it("lifts off over inDur and lands over outDur, smoothstepped", () => {
    const b = block({ shadow: 1, inDur: 1, outDur: 0.5 });
    expect(weight([b], 10.5)).toBeCloseTo(0.5, 12);
    expect(weight([b], 10.25)).toBeCloseTo(0.15625, 12);
    expect(weight([b], 12)).toBe(1);
    expect(weight([b], 13.75)).toBeCloseTo(0.5, 12);
  });

  it("a block 0.8 s long with inDur and outDur 0.6 eases in and out over 0.4 s each", () => {
    const b = block({ shadow: 1, start: 0, end: 0.8, inDur: 0.6, outDur: 0.6 });
    expect(weight([b], 0.2)).toBeCloseTo(0.5, 12);
    expect(weight([b], 0.4)).toBe(1);
    expect(weight([b], 0.6)).toBeCloseTo(0.5, 12);
  });

  it("weighs the pose: lifting off, the card is still nearly flat", () => {
    const b = block({ ease: "linear", from: pose({ rx: 30, scale: 0.8 }), to: pose({ rx: 30, scale: 0.8 }), inDur: 1 });
    const s = camera3DAt([b], 10.5)!;
    expect(s.pose.rx).toBeCloseTo(15, 12);
    expect(s.pose.scale).toBeCloseTo(0.9, 12);
  });

  it("two overlapping spin blocks roll twice as far; their shadow is the larger, not the sum", () => {
    const a = block({ preset: "spin", from: undefined, to: undefined, ease: "linear", shadow: 0.6, lighting: 0.2 });
    const b = { ...a, id: "n", shadow: 0.4, lighting: 0.5 };
    const one = camera3DAt([a], 12)!;
    const two = camera3DAt([a, b], 12)!;
    expect(one.pose.rz).toBeCloseTo(-7, 12);
    expect(two.pose.rz).toBeCloseTo(-14, 12);
    expect(two.pose.scale).toBeCloseTo(1 + 2 * (one.pose.scale - 1), 12);
    expect(two.shadow).toBe(0.6);
    expect(two.lighting).toBe(0.5);
  });

  it("overlapping dollies never shrink the plane to nothing or turn it inside out", () => {
    const far = block({ from: pose({ scale: 0.2 }), to: pose({ scale: 0.2 }) });
    const three = [far, { ...far, id: "n" }, { ...far, id: "o" }];
    expect(camera3DAt(three, 12)!.pose.scale).toBe(0.05);
    // And the plane drawn from it keeps its orientation: its top-left corner stays top-left.
    const [m] = tileTransforms(drawn(camera3DAt(three, 12)!));
    expect(m[0]).toBeGreaterThan(0);
    expect(m[3]).toBeGreaterThan(0);
    // Two of them at full weight still show a plane of a tenth of a normal dolly's size.
    expect(camera3DAt(three.slice(0, 2), 12)!.pose.scale).toBe(0.05);
    expect(camera3DAt(three.slice(0, 1), 12)!.pose.scale).toBeCloseTo(0.2, 12);
  });

  it("full is the strongest weight of the full-frame blocks only; the looks take the strongest block", () => {
    const flat = block({ shadow: 0.3, edgeBlur: 0.2, reflection: 0.5 });
    const full = block({ id: "f", start: 11.5, end: 20, inDur: 1, fullFrame: 1, shadow: 0.9, edgeBlur: 0.1, reflection: 0 });
    expect(camera3DAt([flat], 12)!.full).toBe(0);
    const both = camera3DAt([flat, full], 12)!;
    expect(both.full).toBeCloseTo(0.5, 12);
    expect(both.edgeBlur).toBe(0.2);
    expect(both.reflection).toBe(0.5);
    expect(both.shadow).toBeCloseTo(0.45, 12);
  });
});

describe("drawCameraPlane", () => {
  it.each([
    ["flat", {}, 1, 1],
    ["rx only", { rx: 10 }, 1, 36],
    ["ry only", { ry: -10 }, 36, 1],
    ["rx and ry", { rx: 10, ry: 5 }, 18, 18],
    ["a roll bends both ways", { rz: 3 }, 18, 18],
    ["angles under 0.4 degrees stay flat", { rx: 0.4, ry: -0.39 }, 1, 1],
  ])("%s: %s columns by %s rows", (_name, p, columns, rows) => {
    expect(planeGrid(pose(p))).toEqual({ columns, rows });
    expect(tiles(drawn(state(p)))).toHaveLength(columns * rows);
  });

  it("draws a flat plane centred on the canvas, moved only by its slide and scaled about its centre", () => {
    const [m] = tileTransforms(drawn(state({ x: 0.1, y: -0.25, scale: 0.5 })));
    // The card's corners (0, 0) and (400, 200) land around (500 + 40, 300 − 50).
    expect(apply(m, 0, 0)).toEqual([440, 200]);
    expect(apply(m, 400, 200)).toEqual([640, 300]);
  });

  it("follows the transform the caller set (a camera shake), and leaves it in place", () => {
    const rec = recordingContext(1000, 600);
    rec.ctx.translate(30, -20);
    rec.ctx.scale(1.1, 1.1);
    drawCameraPlane(rec.ctx, surface, 400, 200, state({ rx: 12, ry: -20 }, { shadow: 0.5, reflection: 0.4 }), 1000, 600, "flame");
    expect(rec.ctx.getTransform()).toMatchObject({ a: 1.1, b: 0, c: 0, d: 1.1, e: 30, f: -20 });
    const plain = tileTransforms(drawn(state({ rx: 12, ry: -20 }, { shadow: 0.5, reflection: 0.4 })));
    const shaken = tileTransforms(rec.calls);
    expect(shaken).toHaveLength(plain.length);
    shaken.forEach((m, i) => {
      const [x, y] = apply(plain[i], 7, 5);
      const [sx, sy] = apply(m, 7, 5);
      expect(sx).toBeCloseTo(30 + 1.1 * x, 9);
      expect(sy).toBeCloseTo(-20 + 1.1 * y, 9);
    });
  });

  it("overlaps opaque tiles by 0.9 pixel to hide seams, but not the last column or row, nor faded tiles", () => {
    const calls = drawn(state({ ry: 20 }, { reflection: 1 }));
    const images = tiles(calls);
    // Reflection first (one mirrored row at 0.2), then the 36 plane columns.
    expect(images).toHaveLength(72);
    const tw = 400 / 36;
    for (const c of images.slice(0, 36)) expect(c.args[3]).toBeCloseTo(tw, 9);
    images.slice(36, 71).forEach((c) => expect(c.args[3]).toBeCloseTo(tw + 0.9, 9));
    expect(images[71].args[3]).toBeCloseTo(tw, 9);
    for (const c of images) expect(c.args[4]).toBe(200);
  });

  it("mirrors its bottom rows as a reflection that fades downwards, and draws the plane over it", () => {
    const calls = drawn(state({ rx: 10, ry: 10 }, { reflection: 0.5 }));
    const images = tiles(calls);
    // 18 × 18 plane; the reflection drops its top row, whose alpha is 0: 7 rows of 18.
    expect(images).toHaveLength(324 + 7 * 18);
    const alphas = calls.filter((c) => c.name === "globalAlpha=").map((c) => c.args[0] as number);
    expect(alphas.slice(0, 7).map((a) => +a.toFixed(6))).toEqual(
      [1, 2, 3, 4, 5, 6, 7].map((i) => +((0.5 * 0.4 * i) / 8).toFixed(6)),
    );
    expect(alphas[7]).toBe(1);
    // The row nearest the edge hangs from the plane's bottom-left corner, downwards.
    const ms = tileTransforms(calls);
    const th = 200 / 18;
    const [nearest, planeBottomLeft] = [ms[6 * 18], ms[7 * 18 + 17 * 18]];
    const corner = apply(planeBottomLeft, 0, th);
    apply(nearest, 0, th).forEach((v, i) => expect(v).toBeCloseTo(corner[i], 9));
    expect(apply(nearest, 0, 0)[1]).toBeGreaterThan(corner[1] + th * 0.5);
  });

  it("darkens the far side of a lit plane only", () => {
    const calls = drawn(state({ ry: 30 }, { lighting: 0.5 }));
    const fills = calls.filter((c) => c.name === "fillStyle=").map((c) => Number(/,([\d.]+)\)$/.exec(String(c.args[0]))![1]));
    // ry 30 turns the right half away: 17 of the 36 columns are far enough to darken.
    expect(fills.length).toBeGreaterThan(10);
    expect(fills.length).toBeLessThan(18);
    expect(fills).toEqual([...fills].sort((a, b) => a - b));
    expect(fills.at(-1)).toBeLessThanOrEqual(0.75);
    expect(calls.filter((c) => c.name === "fillRect")).toHaveLength(fills.length);
  });

  it.each([
    ["flame", true],
    ["none", false],
  ])("on the %s background the shadow is drawn: %s; the reflection either way", (background, shadowed) => {
    const calls = drawn(state({ rx: 8 }, { shadow: 0.6, reflection: 0.5 }), background);
    expect(calls.some((c) => c.name === "filter=" && String(c.args[0]).startsWith("blur("))).toBe(shadowed);
    expect(calls.filter((c) => c.name === "fill")).toHaveLength(shadowed ? 1 : 0);
    expect(tiles(calls).length).toBeGreaterThan(36);
  });

  it("blurs and drops the shadow by the output's size", () => {
    const calls = drawn(state({}, { shadow: 0.5 }));
    expect(calls.find((c) => c.name === "filter=")?.args[0]).toBe(`blur(${((48 * 0.5 * 600) / 1080).toFixed(1)}px)`);
    expect(calls.find((c) => c.name === "fillStyle=")?.args[0]).toBe("rgba(0,0,0,0.225)");
    const drop = (24 * 0.5 * 600) / 1080;
    expect(calls.find((c) => c.name === "moveTo")?.args).toEqual([300, 200 + drop]);
  });

  describe("a wide shadow is blurred on a reduced work canvas", () => {
    // 1000 × 600 output: the shadow's radius is 48 × 0.5 × 600 / 1080 = 13.3 pixels, so the work
    // canvas runs at 6 / 13.3 of full size with a radius of 6 there.
    const sigma = (48 * 0.5 * 600) / 1080;
    const q = 6 / sigma;
    const drop = (24 * 0.5 * 600) / 1080;
    const grow = Math.ceil(3 * sigma + 2);

    function shadowed(shake?: (ctx: CanvasRenderingContext2D) => void) {
      const { env, work } = testEnv();
      const rec = recordingContext(1000, 600);
      rec.ctx.save();
      shake?.(rec.ctx as unknown as CanvasRenderingContext2D);
      drawCameraPlane(rec.ctx, surface, 400, 200, state({}, { shadow: 0.5 }), 1000, 600, "flame", env);
      rec.ctx.restore();
      rec.expectRestored();
      const scratch = work.get("camera3d.shadow")!;
      scratch.expectRestored();
      const laid = rec.calls.find((c) => c.name === "drawImage" && c.args[0] === scratch.ctx.canvas)!;
      return { rec, scratch, laid };
    }

    it("fills the dropped quad there at the reduced radius and lays it back over the quad and three radii", () => {
      const { rec, scratch, laid } = shadowed();
      expect(rec.calls.some((c) => c.name === "filter=" && c.args[0] !== "none")).toBe(false);
      expect(scratch.calls.find((c) => c.name === "filter=" && c.args[0] !== "none")?.args[0]).toBe("blur(6.0px)");
      expect(scratch.calls.find((c) => c.name === "fillStyle=")?.args[0]).toBe("rgba(0,0,0,0.225)");
      // The flat quad spans (300, 200) to (700, 400) before its drop.
      const [x0, y0] = [300 - grow, Math.floor(200 + drop - grow)];
      const [x1, y1] = [700 + grow, Math.ceil(400 + drop + grow)];
      const [sw, sh] = [Math.ceil((x1 - x0) * q), Math.ceil((y1 - y0) * q)];
      expect(scratch.calls.find((c) => c.name === "moveTo")?.args).toEqual([(300 - x0) * q, (200 + drop - y0) * q]);
      expect(laid.args.slice(1)).toEqual([0, 0, sw, sh, x0, y0, sw / q, sh / q]);
      // The shadow goes under the plane.
      expect(rec.calls.indexOf(laid)).toBeLessThan(rec.calls.findIndex((c) => c.name === "drawImage" && c.args[0] === surface));
    });

    it("follows a camera shake in canvas pixels, its radius unscaled as the canvas's filter is", () => {
      const { scratch, laid } = shadowed((ctx) => {
        ctx.translate(30, -20);
        ctx.scale(1.1, 1.1);
      });
      expect(scratch.calls.find((c) => c.name === "filter=" && c.args[0] !== "none")?.args[0]).toBe("blur(6.0px)");
      const x0 = Math.floor(30 + 1.1 * 300 - grow);
      expect(laid.args[5]).toBe(x0);
      expect(scratch.calls.find((c) => c.name === "moveTo")?.args[0]).toBeCloseTo((30 + 1.1 * 300 - x0) * q, 9);
    });

    it("blurs through the canvas's filter when no work canvas can be had", () => {
      const rec = recordingContext(1000, 600);
      const { env } = testEnv(undefined, { noCanvas: true });
      drawCameraPlane(rec.ctx, surface, 400, 200, state({}, { shadow: 0.5 }), 1000, 600, "flame", env);
      rec.expectRestored();
      expect(rec.calls.find((c) => c.name === "filter=")?.args[0]).toBe(`blur(${sigma.toFixed(1)}px)`);
      expect(rec.calls.filter((c) => c.name === "fill")).toHaveLength(1);
    });
  });

  it("draws nothing for a card without area", () => {
    const rec = recordingContext();
    drawCameraPlane(rec.ctx, surface, 0, 200, state({ rx: 5 }, { shadow: 1 }), 1000, 600, "flame");
    expect(rec.calls).toEqual([]);
  });
});
