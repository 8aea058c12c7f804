// Work canvases kept for the page's life (the grain tile, the video backdrop's half-size canvas).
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
