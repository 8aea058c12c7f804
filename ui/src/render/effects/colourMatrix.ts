// A chain of colour filters ("saturate(1.1) contrast(1.03)") as few one-matrix filters. The
// canvas runs each filter function as a full pass over its layer (at 1080p ~10 ms a pass), while
// one colour matrix does the work of several; where the picture may differ (a clamp between two
// functions that changes a value) the chain is cut there.
import type { RenderEnv } from "../env";
import type { Ctx2D } from "../types";

/** An affine colour map on unpremultiplied RGB: three rows of (r, g, b, offset). */
export type ColourMatrix = readonly [number, number, number, number][];

/** The colour functions a grade uses, as the filter effects define them; null for any other. */
export function functionMatrix(name: string, amount: number): ColourMatrix | null {
  if (!Number.isFinite(amount) || amount < 0) return null;
  const s = amount;
  switch (name) {
    case "saturate":
      return [
        [0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s, 0],
        [0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s, 0],
        [0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s, 0],
      ];
    case "contrast":
      return [0, 1, 2].map((i) => [i === 0 ? s : 0, i === 1 ? s : 0, i === 2 ? s : 0, 0.5 - 0.5 * s]) as ColourMatrix;
    case "brightness":
      return [0, 1, 2].map((i) => [i === 0 ? s : 0, i === 1 ? s : 0, i === 2 ? s : 0, 0]) as ColourMatrix;
    default:
      return null;
  }
}

/** `second` after `first`. */
function compose(second: ColourMatrix, first: ColourMatrix): ColourMatrix {
  return second.map((row) => {
    const out: [number, number, number, number] = [0, 0, 0, row[3]];
    for (let k = 0; k < 3; k++) {
      for (let j = 0; j < 3; j++) out[j] += row[k] * first[k][j];
      out[3] += row[k] * first[k][3];
    }
    return out;
  });
}

const apply = (m: ColourMatrix, c: readonly number[]) => m.map((r) => r[0] * c[0] + r[1] * c[1] + r[2] * c[2] + r[3]);

/** True when `m` keeps every colour of the unit cube inside it (its corners suffice: m is affine). */
function staysInRange(m: ColourMatrix): boolean {
  for (let corner = 0; corner < 8; corner++) {
    const out = apply(m, [corner & 1, (corner >> 1) & 1, (corner >> 2) & 1]);
    if (out.some((v) => v < -1e-9 || v > 1 + 1e-9)) return false;
  }
  return true;
}

/**
 * True when clamping before `m` changes nothing after the final clamp: a per-channel map that
 * sends 0 to at most 0 and 1 to at least 1 clamps whatever lay outside to the same ends.
 */
function absorbsClamp(m: ColourMatrix): boolean {
  return m.every(
    (row, i) => row.every((v, j) => j === i || j === 3 || v === 0) && row[i] >= 0 && row[3] <= 0 && row[i] + row[3] >= 1,
  );
}

/**
 * The filter's functions grouped into matrices, each group giving the same picture as its
 * functions one after another (each pass clamps); null when the filter holds anything else.
 */
export function filterGroups(filter: string): ColourMatrix[] | null {
  const parts = [...filter.matchAll(/([a-z-]+)\(\s*([^)]*?)\s*\)/g)];
  if (parts.length === 0 || parts.map((p) => p[0]).join(" ") !== filter.trim().replace(/\s+/g, " ")) return null;
  const groups: ColourMatrix[] = [];
  for (const [, name, arg] of parts) {
    const m = functionMatrix(name, amountOf(arg));
    if (!m) return null;
    const last = groups[groups.length - 1];
    if (last && (staysInRange(last) || absorbsClamp(m))) groups[groups.length - 1] = compose(m, last);
    else groups.push(m);
  }
  return groups;
}

/** A group as a canvas filter: a colour matrix in an inline SVG document, in sRGB as CSS filters are. */
export function matrixFilter(m: ColourMatrix): string {
  const values = [...m.flatMap((r) => [r[0], r[1], r[2], 0, r[3]]), 0, 0, 0, 1, 0].map((v) => +v.toFixed(6)).join(" ");
  const svg =
    '<svg xmlns="http://www.w3.org/2000/svg"><filter id="m" color-interpolation-filters="sRGB">' +
    `<feColorMatrix type="matrix" values="${values}"/></filter></svg>`;
  return `url("data:image/svg+xml,${encodeURIComponent(svg)}#m")`;
}

const PROBED = "effects.matrixFilter";
const PROBE_COLOUR = [200, 90, 40] as const;
const MARK = [10, 20, 30] as const;

const amountOf = (arg: string) => (arg.endsWith("%") ? Number(arg.slice(0, -1)) / 100 : Number(arg));

/** The chain's own result for a colour: each function in turn, clamped after each as a pass is. */
function throughChain(filter: string, colour: readonly number[]): number[] {
  let out = colour.map((v) => v / 255);
  for (const [, name, arg] of filter.matchAll(/([a-z-]+)\(\s*([^)]*?)\s*\)/g))
    out = apply(functionMatrix(name, amountOf(arg))!, out).map((v) => Math.min(1, Math.max(0, v)));
  return out.map((v) => 255 * v);
}

/**
 * `filter` as fewer one-matrix filters, when drawing onto `ctx` under them gives the chain's
 * picture; null when it would not save a pass or the canvas cannot draw them (an offscreen canvas
 * has no document for the inline filter and draws unfiltered, so it is not asked). Found once a
 * filter and page by a probe pixel at the top left of a canvas element, put back as it was: the
 * only read of the frame, on its first graded frame.
 */
export function fewerPasses(ctx: Ctx2D, env: RenderEnv, filter: string): string | null {
  // Only a page's own canvas element has the document an inline filter needs.
  if (typeof (ctx.canvas as { toDataURL?: unknown }).toDataURL !== "function") return null;
  const held = env.cache<string | null>(PROBED);
  const known = held.get(filter);
  if (known !== undefined) return known;
  const groups = filterGroups(filter);
  const key = filter;
  if (!groups || groups.length >= filter.split(")").length - 1) {
    held.set(key, null);
    return null;
  }
  const url = groups.map(matrixFilter).join(" ");
  const want = throughChain(filter, PROBE_COLOUR);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  const before = ctx.getImageData(0, 0, 2, 1) as ImageData | undefined;
  if (!before?.data) {
    ctx.restore();
    held.set(key, null);
    return null;
  }
  const probe = ctx.createImageData(2, 1);
  probe.data.set([...PROBE_COLOUR, 255, ...MARK, 255]);
  ctx.putImageData(probe, 0, 0);
  // Over, not "copy": "copy" would clear the whole frame round the probe pixel. The pixel is opaque.
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = "source-over";
  ctx.filter = url;
  ctx.drawImage(ctx.canvas as CanvasImageSource, 0, 0, 1, 1, 1, 0, 1, 1);
  const got = ctx.getImageData(1, 0, 1, 1).data;
  ctx.putImageData(before, 0, 0);
  ctx.restore();
  const near = (c: readonly number[], tolerance: number) => c.every((v, i) => Math.abs(got[i] - v) <= tolerance);
  // A clip that keeps the probe pixel out tells nothing: ask again next frame.
  if (near(MARK, 0)) return null;
  const chosen = near(want, 2) && !near(PROBE_COLOUR, 4) ? url : null;
  held.set(key, chosen);
  return chosen;
}
