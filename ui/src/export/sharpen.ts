// A WebGL2 pass that sharpens each finished export frame before it is encoded: the centre pixel
// is pushed away from a 1-2-1 blur of its 3 × 3 neighbourhood, only where there is local
// contrast, and never outside that neighbourhood's range (no halos). The composing workers run
// the same sums on the frame's bytes (`SharpenKernel`, sharpenKernel.c): where WebGL is software,
// uploading and reading back every frame on the page cost more than the kernel itself, and one at
// a time.
import { SHARPEN_KERNEL } from "./sharpenKernel.wasm";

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

let compiled: WebAssembly.Module | null | undefined;

/** The workers' kernel compiled once, or null where the engine has no WebAssembly SIMD. */
function kernelModule(): WebAssembly.Module | null {
  if (compiled === undefined) {
    const bytes = Uint8Array.from(atob(SHARPEN_KERNEL), (c) => c.charCodeAt(0));
    compiled = typeof WebAssembly === "object" && WebAssembly.validate(bytes) ? new WebAssembly.Module(bytes) : null;
  }
  return compiled;
}

/** Whether the workers can sharpen their own frames here. */
export const sharpenKernelAvailable = (): boolean => kernelModule() !== null;

const MAX_KERNEL_WIDTH = 8192;
// The kernel reads and writes whole 16-byte blocks, up to 16 bytes past a row's end.
const SLACK = 16;
const align16 = (n: number) => Math.ceil(n / 16) * 16;

/**
 * The shader's sums on 8-bit pixels, for frames of one size: the bytes put in `src` (4 a pixel,
 * rows packed; R, G, B, or B, G, R where `bgr`) are sharpened by `amount` (0..1, as `apply` of the
 * pass takes it) into `dst` as opaque RGBA. Edges repeat as the texture's clamp does. Within a
 * level of the shader's result. Both arrays live in the kernel's own memory, kept for its life.
 */
export class SharpenKernel {
  readonly src: Uint8Array<ArrayBuffer>;
  readonly dst: Uint8ClampedArray<ArrayBuffer>;
  private readonly run: (src: number, dst: number, width: number, height: number, amount: number, bgr: number) => number;
  private readonly srcAt: number;
  private readonly dstAt: number;

  constructor(
    private readonly width: number,
    private readonly height: number,
  ) {
    const module = kernelModule();
    if (!module) throw new Error("sharpen kernel: no WebAssembly SIMD here");
    if (width < 1 || width > MAX_KERNEL_WIDTH || height < 1) throw new Error(`sharpen kernel: no frames of ${width}x${height}`);
    const exports = new WebAssembly.Instance(module, {}).exports;
    const memory = exports.memory as WebAssembly.Memory;
    const bytes = width * height * 4;
    this.srcAt = align16((exports.__heap_base as WebAssembly.Global).value as number);
    this.dstAt = align16(this.srcAt + bytes + SLACK);
    const end = this.dstAt + bytes + SLACK;
    if (end > memory.buffer.byteLength) memory.grow(Math.ceil((end - memory.buffer.byteLength) / 65536));
    // Not grown again, so the views stay valid for the kernel's life.
    const buffer = memory.buffer as ArrayBuffer;
    this.src = new Uint8Array(buffer, this.srcAt, bytes);
    this.dst = new Uint8ClampedArray(buffer, this.dstAt, bytes);
    this.run = exports.sharpen as typeof this.run;
  }

  apply(amount: number, bgr = false): void {
    this.run(this.srcAt, this.dstAt, this.width, this.height, amount, bgr ? 1 : 0);
  }
}

/**
 * The pass in a composing worker, on the worker's own 2D canvas: its bytes read into the kernel's
 * memory (through a VideoFrame, which copies into a buffer given; getImageData would make one a
 * frame), sharpened there and put back from a kept ImageData over the kernel's output.
 */
export class PixelSharpener {
  private readonly kernel: SharpenKernel;
  private readonly out: ImageData;

  constructor(
    private readonly width: number,
    private readonly height: number,
  ) {
    this.kernel = new SharpenKernel(width, height);
    this.out = new ImageData(this.kernel.dst, width, height);
  }

  async apply(ctx: OffscreenCanvasRenderingContext2D, amount: number): Promise<void> {
    const { width, height } = this;
    const bgr = await this.read(ctx);
    if (bgr === null) this.kernel.src.set(ctx.getImageData(0, 0, width, height).data);
    this.kernel.apply(amount, bgr ?? false);
    ctx.putImageData(this.out, 0, 0);
  }

  /** The canvas's bytes into the kernel: whether they are B, G, R; null where its frame has no 4-byte format. */
  private async read(ctx: OffscreenCanvasRenderingContext2D): Promise<boolean | null> {
    if (typeof VideoFrame !== "function") return null;
    const frame = new VideoFrame(ctx.canvas, { timestamp: 0 });
    try {
      const format = frame.format ?? "";
      if (!/^(RGB|BGR)[AX]$/.test(format) || frame.codedWidth !== this.width || frame.codedHeight !== this.height) return null;
      await frame.copyTo(this.kernel.src);
      return format.startsWith("BGR");
    } finally {
      frame.close();
    }
  }
}
