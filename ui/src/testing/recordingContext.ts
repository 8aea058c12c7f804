// A 2D context for drawer tests: it logs every call and property write, keeps the state a real
// context keeps across save()/restore() (alpha, filter, composite mode, transform, shadow, clip),
// and tells whether a drawer left that state as it found it.

export interface Call {
  /** A method's name, or "name=" for a property write. */
  name: string;
  args: unknown[];
}

type Matrix = [a: number, b: number, c: number, d: number, e: number, f: number];

interface State {
  globalAlpha: number;
  filter: string;
  globalCompositeOperation: string;
  shadowBlur: number;
  shadowColor: string;
  shadowOffsetX: number;
  shadowOffsetY: number;
  transform: Matrix;
  clips: number;
  [other: string]: unknown;
}

/** What a drawer must leave as it found it. */
export const CHECKED_STATE = [
  "globalAlpha",
  "filter",
  "globalCompositeOperation",
  "transform",
  "shadowBlur",
  "shadowColor",
  "shadowOffsetX",
  "shadowOffsetY",
  "clips",
] as const;

const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

function initialState(): State {
  return {
    globalAlpha: 1,
    filter: "none",
    globalCompositeOperation: "source-over",
    shadowBlur: 0,
    shadowColor: "rgba(0, 0, 0, 0)",
    shadowOffsetX: 0,
    shadowOffsetY: 0,
    transform: [...IDENTITY],
    clips: 0,
    fillStyle: "#000000",
    strokeStyle: "#000000",
    lineWidth: 1,
    font: "10px sans-serif",
    textAlign: "start",
    textBaseline: "alphabetic",
    lineCap: "butt",
    lineJoin: "miter",
    lineDashOffset: 0,
    imageSmoothingEnabled: true,
  };
}

// Shallow: styles may be gradients or patterns, which are shared, not copied, as in a real context.
function copy(state: State): State {
  return { ...state, transform: [...state.transform] };
}

function multiply([a, b, c, d, e, f]: Matrix, [a2, b2, c2, d2, e2, f2]: Matrix): Matrix {
  return [a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2, a * e2 + c * f2 + e, b * e2 + d * f2 + f];
}

function matrixOf(args: unknown[]): Matrix {
  if (args.length >= 6) return args.slice(0, 6).map(Number) as Matrix;
  const m = (args[0] ?? {}) as Partial<Record<"a" | "b" | "c" | "d" | "e" | "f", number>>;
  return [m.a ?? 1, m.b ?? 0, m.c ?? 0, m.d ?? 1, m.e ?? 0, m.f ?? 0];
}

function noNegativeRadius(method: string, ...radii: unknown[]): void {
  for (const r of radii) if (Number(r) < 0) throw new RangeError(`${method}: the radius provided (${String(r)}) is negative`);
}

export interface RecordingContext {
  ctx: CanvasRenderingContext2D;
  calls: Call[];
  /** The names of the calls and writes, in order. */
  names(): string[];
  /** Throws when the checked state differs from the start or save()/restore() do not pair up. */
  expectRestored(): void;
}

export function recordingContext(width = 1920, height = 1080): RecordingContext {
  const calls: Call[] = [];
  const stack: State[] = [];
  let state = initialState();
  const start = copy(state);
  const faults: string[] = [];
  const canvas = { width, height };

  const methods: Record<string, (...args: unknown[]) => unknown> = {
    save: () => void stack.push(copy(state)),
    restore: () => {
      const saved = stack.pop();
      if (saved) state = saved;
      else faults.push("restore() without a matching save(): it would undo the caller's state");
    },
    translate: (x, y) => void (state.transform = multiply(state.transform, [1, 0, 0, 1, Number(x), Number(y)])),
    scale: (x, y) => void (state.transform = multiply(state.transform, [Number(x), 0, 0, Number(y), 0, 0])),
    rotate: (angle) => {
      const [cos, sin] = [Math.cos(Number(angle)), Math.sin(Number(angle))];
      state.transform = multiply(state.transform, [cos, sin, -sin, cos, 0, 0]);
    },
    transform: (...args) => void (state.transform = multiply(state.transform, matrixOf(args))),
    setTransform: (...args) => void (state.transform = matrixOf(args)),
    resetTransform: () => void (state.transform = [...IDENTITY]),
    getTransform: () => {
      const [a, b, c, d, e, f] = state.transform;
      return { a, b, c, d, e, f, is2D: true, isIdentity: state.transform.every((v, i) => v === IDENTITY[i]) };
    },
    clip: () => void (state.clips += 1),
    // As a real context does: a negative radius throws and the frame is lost.
    arc: (_x, _y, r) => noNegativeRadius("arc", r),
    arcTo: (_x1, _y1, _x2, _y2, r) => noNegativeRadius("arcTo", r),
    ellipse: (_x, _y, rx, ry) => noNegativeRadius("ellipse", rx, ry),
    // Each character as wide as half the font's size: enough for layout tests to tell texts apart.
    measureText: (text) => {
      const px = Number(/(\d+(?:\.\d+)?)px/.exec(String(state.font))?.[1] ?? 10);
      return { width: String(text).length * px * 0.5, actualBoundingBoxAscent: px * 0.8, actualBoundingBoxDescent: px * 0.2 };
    },
    createLinearGradient: () => ({ addColorStop() {} }),
    createRadialGradient: (_x0, _y0, r0, _x1, _y1, r1) => (
      noNegativeRadius("createRadialGradient", r0, r1),
      { addColorStop() {} }
    ),
    createConicGradient: () => ({ addColorStop() {} }),
    createPattern: () => ({ setTransform() {} }),
    isPointInPath: () => false,
    getLineDash: () => [],
  };

  const ctx = new Proxy({} as CanvasRenderingContext2D, {
    get(_target, key) {
      if (key === "canvas") return canvas;
      if (typeof key !== "string") return undefined;
      if (key in state && key !== "transform" && key !== "clips") return state[key];
      return (...args: unknown[]) => {
        calls.push({ name: key, args });
        return methods[key]?.(...args);
      };
    },
    set(_target, key, value) {
      if (typeof key !== "string") return false;
      calls.push({ name: `${key}=`, args: [value] });
      state[key] = value;
      return true;
    },
  });

  return {
    ctx,
    calls,
    names: () => calls.map((c) => c.name),
    expectRestored() {
      const problems = [...faults];
      if (stack.length > 0) problems.push(`${stack.length} save() without restore()`);
      for (const key of CHECKED_STATE) {
        const [was, is] = [JSON.stringify(start[key]), JSON.stringify(state[key])];
        if (was !== is) problems.push(`${key} left at ${is} (was ${was})`);
      }
      if (problems.length > 0) throw new Error(`the drawer changed the context's state: ${problems.join("; ")}`);
    },
  };
}

/** Runs a drawer on a fresh recording context and fails when it leaves the state changed. */
export function drawRecorded(draw: (ctx: CanvasRenderingContext2D) => void, width?: number, height?: number): Call[] {
  const recording = recordingContext(width, height);
  draw(recording.ctx);
  recording.expectRestored();
  return recording.calls;
}
