// A WebGL2 pass that sharpens each finished export frame before it is encoded: the centre pixel
// is pushed away from a 1-2-1 blur of its 3 × 3 neighbourhood, only where there is local
// contrast, and never outside that neighbourhood's range (no halos). The composing workers run
// the same sums on the frame's bytes (`sharpenPixels`): where WebGL is software, uploading and
// reading back every frame on the page cost more than the kernel itself, and one at a time.

export interface SharpenPass {
  /** The pass's own canvas, holding the sharpened copy of `canvas`. */
  apply(canvas: TexImageSource, amount: number): HTMLCanvasElement | OffscreenCanvas;
  dispose(): void;
}

const VERTEX = `#version 300 es
in vec2 p;
out vec2 uv;
void main() {
  // The uploaded canvas's top row stays at the top.
  uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
  gl_Position = vec4(p, 0.0, 1.0);
}`;

const FRAGMENT = `#version 300 es
precision highp float;
uniform sampler2D tex;
uniform float amount;
uniform vec2 px;
in vec2 uv;
out vec4 color;
vec3 at(float x, float y) { return texture(tex, uv + vec2(x, y) * px).rgb; }
void main() {
  vec3 c = at(0.0, 0.0);
  vec3 n = at(0.0, -1.0), s = at(0.0, 1.0), w = at(-1.0, 0.0), e = at(1.0, 0.0);
  vec3 nw = at(-1.0, -1.0), ne = at(1.0, -1.0), sw = at(-1.0, 1.0), se = at(1.0, 1.0);
  vec3 blur = (4.0 * c + 2.0 * (n + s + w + e) + (nw + ne + sw + se)) / 16.0;
  vec3 mn = min(min(min(c, n), min(s, w)), min(min(e, nw), min(min(ne, sw), se)));
  vec3 mx = max(max(max(c, n), max(s, w)), max(max(e, nw), max(max(ne, sw), se)));
  vec3 d = c - blur;
  float contrast = max(max(abs(d.r), abs(d.g)), abs(d.b));
  // Fades in over the first 1.5/255 of local contrast, so flat areas and noise stay untouched.
  float gate = smoothstep(0.0, 0.006, contrast);
  color = vec4(clamp(c + d * amount * gate, mn, mx), 1.0);
}`;

function makeCanvas(width: number, height: number): HTMLCanvasElement | OffscreenCanvas {
  if (typeof document !== "undefined") {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    return canvas;
  }
  return new OffscreenCanvas(width, height);
}

// A 2D canvas without alpha holds the same bytes premultiplied or not, so it can be uploaded as it
// is stored: a canvas kept in memory is otherwise unpremultiplied pixel by pixel on the way (about
// 10 ms a 1080p frame in the older engine). Asking a canvas with no context yet for "2d" makes one,
// which uploads as before (transparent black).
function opaqueCanvas(source: TexImageSource): boolean {
  let ctx: { getContextAttributes?(): CanvasRenderingContext2DSettings } | null = null;
  if (typeof HTMLCanvasElement !== "undefined" && source instanceof HTMLCanvasElement) ctx = source.getContext("2d");
  else if (typeof OffscreenCanvas !== "undefined" && source instanceof OffscreenCanvas)
    ctx = source.getContext("2d") as typeof ctx;
  return ctx?.getContextAttributes?.().alpha === false;
}

function compile(gl: WebGL2RenderingContext, type: number, source: string): WebGLShader {
  const shader = gl.createShader(type);
  if (!shader) throw new Error(`sharpen shader: ${gl.getError()}`);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
    const log = gl.getShaderInfoLog(shader) ?? "";
    gl.deleteShader(shader);
    throw new Error(`sharpen shader: ${log}`);
  }
  return shader;
}

function build(width: number, height: number): SharpenPass {
  const canvas = makeCanvas(width, height);
  const gl = canvas.getContext("webgl2", {
    alpha: false,
    antialias: false,
    premultipliedAlpha: false,
    preserveDrawingBuffer: true,
    desynchronized: false,
  }) as WebGL2RenderingContext | null;
  if (!gl) throw new Error("WebGL2 unavailable");
  const program = gl.createProgram();
  if (!program) throw new Error("sharpen program: no program");
  gl.attachShader(program, compile(gl, gl.VERTEX_SHADER, VERTEX));
  gl.attachShader(program, compile(gl, gl.FRAGMENT_SHADER, FRAGMENT));
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
    throw new Error(`sharpen program: ${gl.getProgramInfoLog(program) ?? ""}`);
  }
  gl.useProgram(program);

  // One triangle that covers the viewport.
  const vertices = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
  const p = gl.getAttribLocation(program, "p");
  gl.enableVertexAttribArray(p);
  gl.vertexAttribPointer(p, 2, gl.FLOAT, false, 0, 0);

  const texture = gl.createTexture();
  gl.activeTexture(gl.TEXTURE0);
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.uniform1i(gl.getUniformLocation(program, "tex"), 0);
  const amountAt = gl.getUniformLocation(program, "amount");
  const pxAt = gl.getUniformLocation(program, "px");
  gl.viewport(0, 0, width, height);

  return {
    apply(source, amount) {
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, opaqueCanvas(source));
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
      gl.uniform1f(amountAt, Math.max(0, Math.min(1, amount)) * 2);
      gl.uniform2f(pxAt, 1 / width, 1 / height);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
      return canvas;
    },
    dispose() {
      gl.getExtension("WEBGL_lose_context")?.loseContext();
    },
  };
}

/** The pass for frames of width × height, or null (logged) where WebGL2 or its shaders fail. */
export function createSharpenPass(width: number, height: number): SharpenPass | null {
  try {
    return build(width, height);
  } catch (error) {
    console.warn("[export] sharpen pass unavailable:", error instanceof Error ? error.message : String(error));
    return null;
  }
}

// The gate's end in the kernel's units: contrast × 255 × 16 (the sums below are 16 × the blur).
const GATE_END = 0.006 * 255 * 16;

/** What the shader's `amount × gate` is at each whole contrast (in 16ths of a level), over 16. */
function gateFactors(amount: number): Float64Array {
  const shader = Math.max(0, Math.min(1, amount)) * 2;
  const factors = new Float64Array(Math.ceil(GATE_END) + 1);
  for (let i = 0; i < factors.length; i++) {
    const t = Math.min(1, i / GATE_END);
    factors[i] = (t * t * (3 - 2 * t) * shader) / 16;
  }
  return factors;
}

/**
 * The fragment shader's sums on 8-bit pixels: `src` (4 bytes a pixel, rows packed; R, G, B, or B,
 * G, R where `bgr`) sharpened by `amount` (0..1, as `apply` takes it) into `dst` as opaque RGBA.
 * Edges repeat as the texture's clamp does. Within a level of the shader's result.
 */
export function sharpenPixels(
  src: Uint8Array | Uint8ClampedArray,
  dst: Uint8ClampedArray,
  width: number,
  height: number,
  amount: number,
  bgr = false,
): void {
  const factors = gateFactors(amount);
  const last = factors.length - 1;
  const row = width * 4;
  const [r, b] = bgr ? [2, 0] : [0, 2];
  for (let y = 0; y < height; y++) {
    const up = (y > 0 ? y - 1 : 0) * row;
    const mid = y * row;
    const down = (y < height - 1 ? y + 1 : y) * row;
    for (let x = 0; x < width; x++) {
      const o = x * 4;
      const w = x > 0 ? o - 4 : o;
      const e = x < width - 1 ? o + 4 : o;
      const i = mid + o;
      // 16 × (c − blur) a channel: whole numbers, so a flat pixel is exactly 0.
      const d0 = diff(src, up, mid, down, w, o, e);
      const d1 = diff(src, up + 1, mid + 1, down + 1, w, o, e);
      const d2 = diff(src, up + 2, mid + 2, down + 2, w, o, e);
      const contrast = Math.max(Math.abs(d0), Math.abs(d1), Math.abs(d2));
      dst[i + 3] = 255;
      if (contrast === 0) {
        dst[i + r] = src[i];
        dst[i + 1] = src[i + 1];
        dst[i + b] = src[i + 2];
        continue;
      }
      const f = factors[contrast < last ? contrast : last];
      dst[i + r] = within(src, up, mid, down, w, o, e, src[i] + d0 * f);
      dst[i + 1] = within(src, up + 1, mid + 1, down + 1, w, o, e, src[i + 1] + d1 * f);
      dst[i + b] = within(src, up + 2, mid + 2, down + 2, w, o, e, src[i + 2] + d2 * f);
    }
  }
}

/** 16 × (centre − 1-2-1 blur) of one channel; the rows' offsets carry the channel. */
function diff(s: ArrayLike<number>, up: number, mid: number, down: number, w: number, o: number, e: number): number {
  const c = s[mid + o];
  return 12 * c - 2 * (s[up + o] + s[down + o] + s[mid + w] + s[mid + e]) - (s[up + w] + s[up + e] + s[down + w] + s[down + e]);
}

/** `v` clamped to the channel's 3 × 3 range (the stored byte rounds it). */
function within(s: ArrayLike<number>, up: number, mid: number, down: number, w: number, o: number, e: number, v: number): number {
  const lo = Math.min(s[up + w], s[up + o], s[up + e], s[mid + w], s[mid + o], s[mid + e], s[down + w], s[down + o], s[down + e]);
  const hi = Math.max(s[up + w], s[up + o], s[up + e], s[mid + w], s[mid + o], s[mid + e], s[down + w], s[down + o], s[down + e]);
  return v < lo ? lo : v > hi ? hi : v;
}

/**
 * The pass in a composing worker, on the worker's own 2D canvas: its bytes read into a kept buffer
 * (through a VideoFrame, which copies into a buffer given; getImageData would make one a frame),
 * sharpened into a kept ImageData and put back.
 */
export class PixelSharpener {
  private readonly src: Uint8Array;
  private readonly out: ImageData;

  constructor(
    private readonly width: number,
    private readonly height: number,
  ) {
    this.src = new Uint8Array(width * height * 4);
    this.out = new ImageData(width, height);
  }

  async apply(ctx: OffscreenCanvasRenderingContext2D, amount: number): Promise<void> {
    const { width, height } = this;
    const bgr = await this.read(ctx);
    if (bgr === null) {
      const read = ctx.getImageData(0, 0, width, height);
      sharpenPixels(read.data, this.out.data, width, height, amount);
    } else sharpenPixels(this.src, this.out.data, width, height, amount, bgr);
    ctx.putImageData(this.out, 0, 0);
  }

  /** The canvas's bytes into `src`: whether they are B, G, R; null where its frame has no 4-byte format. */
  private async read(ctx: OffscreenCanvasRenderingContext2D): Promise<boolean | null> {
    if (typeof VideoFrame !== "function") return null;
    const frame = new VideoFrame(ctx.canvas, { timestamp: 0 });
    try {
      const format = frame.format ?? "";
      if (!/^(RGB|BGR)[AX]$/.test(format) || frame.codedWidth !== this.width || frame.codedHeight !== this.height) return null;
      await frame.copyTo(this.src);
      return format.startsWith("BGR");
    } finally {
      frame.close();
    }
  }
}
