// Window shapes: the parts of a window that show and take the pointer, in CSS pixels of the
// window. Without a compositing manager a see-through window shows black where it is clear, so
// the overlays cut their windows down to what they draw.

/** A rectangle of the shape, or with `round` the ellipse that fills it. */
export interface ShapePiece {
  x: number;
  y: number;
  width: number;
  height: number;
  round?: boolean;
}

const EDGE_INSET = 2;
const EDGE_WIDTH = 1;
const CORNER = 14;
// The corner brackets' 1.5px lines touch two pixels.
const CORNER_WIDTH = 2;

/**
 * The recording border's lines: four 1px edges inset 2px and the four 14px corner brackets. A
 * window too small to hold them is left whole.
 */
export function ringShape(width: number, height: number): ShapePiece[] {
  const w = Math.floor(width);
  const h = Math.floor(height);
  if (w < 2 * (EDGE_INSET + CORNER) || h < 2 * (EDGE_INSET + CORNER)) return [{ x: 0, y: 0, width: w, height: h }];
  const i = EDGE_INSET;
  const near = i;
  const farX = w - i - CORNER;
  const farY = h - i - CORNER;
  const edges: ShapePiece[] = [
    { x: i, y: i, width: w - 2 * i, height: EDGE_WIDTH },
    { x: i, y: h - i - EDGE_WIDTH, width: w - 2 * i, height: EDGE_WIDTH },
    { x: i, y: i, width: EDGE_WIDTH, height: h - 2 * i },
    { x: w - i - EDGE_WIDTH, y: i, width: EDGE_WIDTH, height: h - 2 * i },
  ];
  const corners: ShapePiece[] = [
    [near, near, near, near],
    [farX, near, w - i - CORNER_WIDTH, near],
    [near, h - i - CORNER_WIDTH, near, farY],
    [farX, h - i - CORNER_WIDTH, w - i - CORNER_WIDTH, farY],
  ].flatMap(([ax, ay, bx, by]) => [
    { x: ax, y: ay, width: CORNER, height: CORNER_WIDTH },
    { x: bx, y: by, width: CORNER_WIDTH, height: CORNER },
  ]);
  return [...edges, ...corners];
}

/** The largest disc centred in the window. */
export function discShape(width: number, height: number): ShapePiece[] {
  const side = Math.floor(Math.min(width, height));
  return [{ x: Math.floor((width - side) / 2), y: Math.floor((height - side) / 2), width: side, height: side, round: true }];
}

/** A pill filling the window: half discs at the short ends joined by a rectangle. */
export function stadiumShape(width: number, height: number): ShapePiece[] {
  const w = Math.floor(width);
  const h = Math.floor(height);
  if (w === h) return [{ x: 0, y: 0, width: w, height: h, round: true }];
  if (w > h) {
    return [
      { x: 0, y: 0, width: h, height: h, round: true },
      { x: Math.floor(h / 2), y: 0, width: w - 2 * Math.floor(h / 2), height: h },
      { x: w - h, y: 0, width: h, height: h, round: true },
    ];
  }
  return [
    { x: 0, y: 0, width: w, height: w, round: true },
    { x: 0, y: Math.floor(w / 2), width: w, height: h - 2 * Math.floor(w / 2) },
    { x: 0, y: h - w, width: w, height: w, round: true },
  ];
}

/**
 * A rectangle filling the window with corners rounded to `radius` (at most half the shorter
 * side): two crossed bands and a disc in each corner.
 */
export function roundedRectShape(width: number, height: number, radius: number): ShapePiece[] {
  const w = Math.floor(width);
  const h = Math.floor(height);
  const r = Math.floor(Math.min(Math.max(0, radius), w / 2, h / 2));
  if (r === 0) return [{ x: 0, y: 0, width: w, height: h }];
  const d = 2 * r;
  return [
    { x: r, y: 0, width: w - d, height: h },
    { x: 0, y: r, width: w, height: h - d },
    { x: 0, y: 0, width: d, height: d, round: true },
    { x: w - d, y: 0, width: d, height: d, round: true },
    { x: 0, y: h - d, width: d, height: d, round: true },
    { x: w - d, y: h - d, width: d, height: d, round: true },
  ].filter((p) => p.width > 0 && p.height > 0);
}
