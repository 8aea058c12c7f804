import { describe, expect, it } from "vitest";
import { normalizePopOut, type PopOut } from "../../model/elements/popOut";
import { drawRecorded, type Call } from "../../testing/recordingContext";
import { newFrameLayout, type CropRect, type PictureSource, type Rect } from "../types";
import { drawPopOuts, popEase, popTarget, type CardTransform } from "./popOuts";

const W = 1920;
const H = 1080;
const source = { name: "picture" } as unknown as CanvasImageSource;
const picture: PictureSource = { source, width: 1600, height: 900 };
const FULL: CropRect = { sx: 0, sy: 0, sw: 1600, sh: 900 };
const card: Rect = { x: 160, y: 90, w: 1600, h: 900 };

// Region (400, 225, 800, 180) in picture pixels: at (560, 315, 800, 180) on the unzoomed card.
const pop = (patch: Partial<PopOut> = {}): PopOut =>
  normalizePopOut({ id: "p", start: 1, end: 5, x: 0.25, y: 0.25, w: 0.5, h: 0.2, scale: 1.5, ease: "smooth", ...patch })!;

function draw(pops: PopOut[], t: number, crop = FULL, transform: CardTransform | null = null) {
  const layout = newFrameLayout();
  const calls = drawRecorded(
    (ctx) => drawPopOuts(ctx, W, H, { pops }, t, picture, crop, 0, 0, card, 20, transform, layout),
    W,
    H,
  );
  return { calls, layout };
}

/** Where the floating cards were drawn: each sharp copy follows the switch to high-quality smoothing. */
function cardsDrawn(calls: Call[]): number[][] {
  const out: number[][] = [];
  let sharp = false;
  for (const c of calls) {
    if (c.name === "imageSmoothingQuality=") sharp = c.args[0] === "high";
    else if (c.name === "drawImage" && sharp) {
      out.push(c.args.slice(5) as number[]);
      sharp = false;
    }
  }
  return out;
}

/** The blurred copy of the card behind: the picture's crop widened by a margin. */
const isBehind = (c: Call): boolean => c.name === "drawImage" && (c.args[3] as number) >= 1600;

describe("where a pop-out lands", () => {
  it.each<[string, Partial<PopOut>, Rect]>([
    ["centred, 1.5 times the region", {}, { x: 360, y: 405, w: 1200, h: 270 }],
    ["scale 3.5 over half the card is held to 96 % of the width", { scale: 3.5 }, { x: 38.4, y: 332.64, w: 1843.2, h: 414.72 }],
    ["target (0, 0) puts its corner 2 % in", { tx: 0, ty: 0 }, { x: 38.4, y: 21.6, w: 1200, h: 270 }],
    ["target (1, 1) stops 2 % short of the far corner", { tx: 1, ty: 1 }, { x: 1881.6 - 1200, y: 1058.4 - 270, w: 1200, h: 270 }],
  ])("%s", (_name, patch, want) => {
    const got = popTarget(pop(patch), { x: 560, y: 315, w: 800, h: 180 }, W, H);
    for (const k of ["x", "y", "w", "h"] as const) expect(got[k]).toBeCloseTo(want[k], 6);
  });

  it("the layout gets each pop-out's target under its id while it is in force", () => {
    const { layout } = draw([pop({ id: "a" }), pop({ id: "b", start: 6, end: 8 })], 3);
    expect([...layout.pops.keys()]).toEqual(["a"]);
    expect(layout.pops.get("a")).toEqual({ x: 360, y: 405, w: 1200, h: 270 });
  });

  it("outside its span nothing is drawn or recorded", () => {
    const { calls, layout } = draw([pop()], 0.5);
    expect(calls).toEqual([]);
    expect(layout.pops.size).toBe(0);
  });
});

describe("the lift", () => {
  it("spring overshoots and settles, snappy and smooth stay within 0 … 1", () => {
    const samples = (ease: string) => Array.from({ length: 101 }, (_, i) => popEase(ease, i / 100));
    expect(Math.max(...samples("spring"))).toBeGreaterThan(1.05);
    expect(popEase("spring", 1)).toBeCloseTo(1, 9);
    for (const ease of ["snappy", "smooth", "other"]) {
      expect(Math.max(...samples(ease))).toBeLessThanOrEqual(1);
      expect(Math.min(...samples(ease))).toBeGreaterThanOrEqual(0);
    }
    expect(popEase("snappy", 0.5)).toBeGreaterThan(popEase("smooth", 0.5));
    expect(popEase("other", 0.3)).toBe(popEase("smooth", 0.3));
  });

  it("with spring the card grows past its target while landing", () => {
    const widths = Array.from(
      { length: 30 },
      (_, i) => cardsDrawn(draw([pop({ ease: "spring" })], 1 + i * 0.02).calls)[0]?.[2] ?? 0,
    );
    expect(Math.max(...widths)).toBeGreaterThan(1200 + 10);
    expect(cardsDrawn(draw([pop({ ease: "spring" })], 3).calls)[0][2]).toBeCloseTo(1200, 6);
  });

  it("flies back into its region over the last transition while the darkening lifts", () => {
    const at = (t: number) => {
      const { calls } = draw([pop({ transition: 0.55, keepSource: true })], t);
      const dim = calls.find((c) => c.name === "fillStyle=" && String(c.args[0]).startsWith("rgba(0,0,0"))?.args[0];
      return { k: cardsDrawn(calls)[0], dim: Number(/,([\d.]+)\)$/.exec(String(dim))?.[1] ?? 0) };
    };
    const [held, leaving, almost] = [at(4), at(4.7), at(4.97)];
    expect(held.k).toEqual([360, 405, 1200, 270]);
    expect(held.dim).toBeCloseTo(0.55, 3);
    expect(leaving.k[0]).toBeGreaterThan(held.k[0]);
    expect(almost.k[0]).toBeGreaterThan(leaving.k[0]);
    expect(almost.k[0]).toBeCloseTo(560, -1);
    expect(almost.k[2]).toBeCloseTo(800, -1.5);
    expect(held.dim).toBeGreaterThan(leaving.dim);
    expect(leaving.dim).toBeGreaterThan(almost.dim);
  });
});

describe("drawing", () => {
  it("during a zoom the region starts where the zoomed card shows it, and its copy comes from the picture itself", () => {
    // Zoomed 2× onto the picture's top-left quarter: the region's corner (400, 225) maps to (960, 540).
    const zoom = { sx: 0, sy: 0, sw: 800, sh: 450 };
    const { calls } = draw([pop({ ease: "smooth" })], 1.02, zoom);
    const copy = calls.filter((c) => c.name === "drawImage" && c.args[1] === 400);
    expect(copy.at(-1)?.args.slice(1, 5)).toEqual([400, 225, 800, 180]);
    const k = cardsDrawn(calls)[0];
    // Barely lifted: still close to its place on the zoomed card (960, 540, 1600, 360).
    expect(k[0]).toBeCloseTo(960, -1.5);
    expect(k[2]).toBeGreaterThan(1500);
  });

  it("a push transform maps the region's place and the card behind", () => {
    const { calls, layout } = draw([pop({ keepSource: false })], 3, FULL, { s: 2, tx: -960, ty: -540 });
    // The region (560, 315, 800, 180) under the transform: its spot melts away there.
    const melt = calls.filter((c) => c.name === "drawImage" && c.args[1] === 400).map((c) => c.args.slice(5));
    expect(melt[0]).toEqual([160, 90, 1600, 360]);
    // The target starts from the transformed place: 1.5 × 1600 wide is held to 96 %.
    expect(layout.pops.get("p")?.w).toBeCloseTo(1843.2, 6);
    // The blurred copy covers the card as the transform shows it; the margin lies outside the picture.
    expect(calls.find(isBehind)?.args.slice(1)).toEqual([0, 0, 1600, 900, -640, -360, 3200, 1800]);
  });

  it("the blur behind reads real pixels past the card's edge, never past the picture's", () => {
    // Zoomed 2×: g = 0.035 × 900 = 31.5, m = 65 canvas pixels = 32.5 picture pixels of margin.
    const zoomed = draw([pop({ blur: 1 })], 3, { sx: 400, sy: 225, sw: 800, sh: 450 }).calls;
    expect(zoomed.find((c) => c.name === "filter=")?.args).toEqual(["blur(31.5px)"]);
    const first = zoomed.find((c) => c.name === "drawImage");
    expect(first?.args.slice(1)).toEqual([367.5, 192.5, 865, 515, 95, 25, 1730, 1030]);
    // Unzoomed the margin lies outside the picture: the source stops at its edges, and so does the copy.
    const whole = draw([pop({ blur: 1 })], 3).calls;
    expect(whole.find(isBehind)?.args.slice(1)).toEqual([0, 0, 1600, 900, 160, 90, 1600, 900]);
  });

  it("a region reaching past the picture lifts only what the picture holds", () => {
    // x 0.9, w 0.3: the last 160 picture pixels of a region 480 wide; the frame beyond is never read.
    const { calls } = draw([pop({ x: 0.9, w: 0.3, keepSource: false, ease: "smooth" })], 3);
    const reads = calls.filter((c) => c.name === "drawImage").map((c) => c.args.slice(1, 5) as number[]);
    for (const [sx, sy, sw, sh] of reads) {
      expect(sx).toBeGreaterThanOrEqual(0);
      expect(sy).toBeGreaterThanOrEqual(0);
      expect(sx + sw).toBeLessThanOrEqual(1600);
      expect(sy + sh).toBeLessThanOrEqual(900);
    }
    const k = cardsDrawn(calls)[0];
    expect(
      calls
        .filter((c) => c.name === "drawImage")
        .at(-1)
        ?.args.slice(1, 5),
    ).toEqual([1440, 225, 160, 180]);
    // The card is 1.5 × 480 wide; the picture fills the third of it the picture holds.
    expect(k[2]).toBeCloseTo(720 / 3, 6);
  });

  it("without keepSource the spot it came from is blurred over; with it, left as it is", () => {
    const melt = (keepSource: boolean) =>
      draw([pop({ keepSource })], 3).calls.filter((c) => c.name === "drawImage" && c.args[5] === 560 && c.args[6] === 315);
    expect(melt(false)).toHaveLength(1);
    expect(melt(true)).toHaveLength(0);
  });

  it("with several pop-outs every backdrop is drawn before any floating card", () => {
    const { calls } = draw([pop({ id: "a", scale: 2 }), pop({ id: "b", scale: 1.2 })], 3);
    const isBackdrop = (c: Call) => c.name === "fillRect" || isBehind(c);
    const cardIndex = calls.findIndex(
      (c) => cardsDrawn([c, ...calls.slice(calls.indexOf(c) + 1)]).length > 0 && c.name === "imageSmoothingQuality=",
    );
    const lastBackdrop = calls.map(isBackdrop).lastIndexOf(true);
    expect(calls.filter(isBackdrop)).toHaveLength(4);
    expect(lastBackdrop).toBeLessThan(cardIndex);
    expect(cardsDrawn(calls)).toHaveLength(2);
  });

  it("the outline is inset by half its width, in its colour", () => {
    const { calls } = draw([pop({ border: 1, borderColor: "#ff0000" })], 3);
    expect(calls.filter((c) => c.name === "strokeStyle=").map((c) => c.args[0])).toEqual(["#ff0000"]);
    expect(calls.find((c) => c.name === "lineWidth=")?.args).toEqual([1080 * 0.012]);
  });
});
