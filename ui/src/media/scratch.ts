// Work canvases kept for the page's life (the grain tile, the video backdrop's half-size canvas)
// and one-off canvases.
// A canvas only grows, so alternating sizes never reallocate; drawers use its top-left corner.

interface Held {
  canvas: OffscreenCanvas | HTMLCanvasElement;
  ctx: OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D;
}

const held = new Map<string, Held>();

function create(width: number, height: number): Held | null {
  const canvas =
    typeof OffscreenCanvas !== "undefined"
      ? new OffscreenCanvas(width, height)
      : Object.assign(document.createElement("canvas"), { width, height });
  const ctx = canvas.getContext("2d") as Held["ctx"] | null;
  return ctx ? { canvas, ctx } : null;
}

/** A canvas of its own for one use, as its 2D context (the canvas is `ctx.canvas`); null without one. */
export function newCanvas(width: number, height: number) {
  return create(Math.max(1, Math.ceil(width)), Math.max(1, Math.ceil(height)))?.ctx ?? null;
}

export function scratchCanvas(name: string, width: number, height: number) {
  const known = held.get(name);
  if (!known) {
    const made = create(width, height);
    if (!made) return null;
    held.set(name, made);
    return { ...made, fresh: true };
  }
  if (known.canvas.width < width) known.canvas.width = width;
  if (known.canvas.height < height) known.canvas.height = height;
  return { ...known, fresh: false };
}
