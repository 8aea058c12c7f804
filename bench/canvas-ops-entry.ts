// Runs inside the page, in Chromium or in Qt WebEngine: single 2D canvas operations on a 1920x1080
// canvas, each followed by a 1x1 getImageData so that the engine has really drawn it ("op ms"),
// and the same operation ten times before one such read ("batched ms": the per-op cost without
// the read's round trip). Also what the engine says of its GL and canvas. Figures go out as
// console lines "bench:figure {json}", then "bench:done".
// Query: canvas=default|cpu|offscreen (cpu: willReadFrequently; offscreen: an OffscreenCanvas),
// ops=name,name (only those), rounds=N (reads per op, default 15), hold=S (repeat the chosen ops for
// S seconds first, for a profiler).

const W = 1920;
const H = 1080;
const BATCH = 10;

const figure = (name: string, value: unknown) => console.log(`bench:figure ${JSON.stringify({ name, value })}`);
const now = () => performance.now();
const median = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

type Ctx2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
type Surface = HTMLCanvasElement | OffscreenCanvas;

function surface(kind: string, w: number, h: number): Surface {
  if (kind === "offscreen") return new OffscreenCanvas(w, h);
  const c = document.createElement("canvas");
  c.width = w;
  c.height = h;
  return c;
}

function context2d(c: Surface, kind: string, alpha = true): Ctx2D {
  const options = { alpha, willReadFrequently: kind === "cpu" };
  const ctx = c.getContext("2d", options) as Ctx2D | null;
  if (!ctx) throw new Error("no 2D context");
  return ctx;
}

// A busy 1080p picture, so that scaling and filtering have edges to work on.
function paintSource(ctx: Ctx2D): void {
  const g = ctx.createLinearGradient(0, 0, W, H);
  g.addColorStop(0, "#1d3557");
  g.addColorStop(1, "#e63946");
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, W, H);
  for (let i = 0; i < 200; i++) {
    ctx.fillStyle = `hsl(${(i * 37) % 360} 70% 55%)`;
    ctx.fillRect((i * 97) % W, (i * 53) % H, 40 + (i % 7) * 20, 30 + (i % 5) * 25);
  }
  ctx.fillStyle = "#fff";
  ctx.font = "48px sans-serif";
  for (let y = 60; y < H; y += 120) ctx.fillText("The quick brown fox jumps over the lazy dog", 40, y);
}

interface Op {
  name: string;
  run: (ctx: Ctx2D) => void;
}

function ops(source: Surface, tile: Surface, frame: VideoFrame, pixels: ImageData): Op[] {
  const scaled = (scale: number, quality: ImageSmoothingQuality): Op => ({
    name: `drawImage scaled ${scale} ${quality}`,
    run: (ctx) => {
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = quality;
      const w = W * scale;
      const h = H * scale;
      ctx.drawImage(source, (W - w) / 2, (H - h) / 2, w, h);
    },
  });
  const linear = (ctx: Ctx2D) => {
    const g = ctx.createLinearGradient(0, 0, W, H);
    g.addColorStop(0, "#264653");
    g.addColorStop(0.5, "#e9c46a");
    g.addColorStop(1, "#e76f51");
    return g;
  };
  return [
    { name: "read only (1x1 getImageData)", run: () => undefined },
    {
      name: "fillRect",
      run: (ctx) => {
        ctx.fillStyle = "#2a9d8f";
        ctx.fillRect(0, 0, W, H);
      },
    },
    {
      name: "linear gradient fill",
      run: (ctx) => {
        ctx.fillStyle = linear(ctx);
        ctx.fillRect(0, 0, W, H);
      },
    },
    {
      name: "radial gradient fill",
      run: (ctx) => {
        const g = ctx.createRadialGradient(W / 2, H / 2, 10, W / 2, H / 2, W / 2);
        g.addColorStop(0, "#ffffff");
        g.addColorStop(1, "#000000");
        ctx.fillStyle = g;
        ctx.fillRect(0, 0, W, H);
      },
    },
    { name: "drawImage 1:1", run: (ctx) => ctx.drawImage(source, 0, 0) },
    ...(["low", "medium", "high"] as const).flatMap((q) => [scaled(0.5, q), scaled(1.5, q)]),
    {
      name: "drawImage rotate+skew",
      run: (ctx) => {
        ctx.save();
        ctx.translate(W / 2, H / 2);
        ctx.rotate(0.2);
        ctx.transform(1, 0.1, 0.15, 1, 0, 0);
        ctx.drawImage(source, -W / 2, -H / 2);
        ctx.restore();
      },
    },
    {
      name: "filter blur(8px) drawImage",
      run: (ctx) => {
        ctx.filter = "blur(8px)";
        ctx.drawImage(source, 0, 0);
        ctx.filter = "none";
      },
    },
    {
      name: "shadowBlur 20 fillRect",
      run: (ctx) => {
        ctx.shadowBlur = 20;
        ctx.shadowColor = "rgba(0,0,0,0.6)";
        ctx.shadowOffsetY = 8;
        ctx.fillStyle = "#f4a261";
        ctx.fillRect(W / 4, H / 4, W / 2, H / 2);
        ctx.shadowBlur = 0;
        ctx.shadowColor = "transparent";
        ctx.shadowOffsetY = 0;
      },
    },
    {
      name: "clip roundRect + drawImage",
      run: (ctx) => {
        ctx.save();
        ctx.beginPath();
        ctx.roundRect(160, 90, W - 320, H - 180, 48);
        ctx.clip();
        ctx.drawImage(source, 0, 0);
        ctx.restore();
      },
    },
    {
      name: "putImageData 1080p",
      run: (ctx) => ctx.putImageData(pixels, 0, 0),
    },
    {
      name: "getImageData 1080p",
      run: (ctx) => void ctx.getImageData(0, 0, W, H),
    },
    {
      name: "drawImage VideoFrame",
      run: (ctx) => ctx.drawImage(frame, 0, 0, W, H),
    },
    {
      name: "300 transformed tiles",
      run: (ctx) => {
        for (let i = 0; i < 300; i++) {
          const a = i * 0.37;
          ctx.setTransform(Math.cos(a), Math.sin(a), -Math.sin(a), Math.cos(a), (i * 131) % W, (i * 71) % H);
          ctx.drawImage(tile, -32, -32, 64, 64);
        }
        ctx.setTransform(1, 0, 0, 1, 0, 0);
      },
    },
  ];
}

function engineFacts(ctx: Ctx2D): void {
  figure("engine", /Chrome\/(\d+)/.exec(navigator.userAgent)?.[1] ?? navigator.userAgent);
  figure("navigator.gpu", "gpu" in navigator ? "present" : "absent");
  const gl = document.createElement("canvas").getContext("webgl2");
  if (gl) {
    const info = gl.getExtension("WEBGL_debug_renderer_info");
    figure(
      "webgl2 renderer",
      info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : String(gl.getParameter(gl.RENDERER)),
    );
  } else figure("webgl2 renderer", "no WebGL2");
  const attributes = "getContextAttributes" in ctx ? ctx.getContextAttributes() : {};
  figure("2d context attributes", JSON.stringify(attributes));
}

async function run(): Promise<void> {
  const params = new URLSearchParams(location.search);
  const kind = params.get("canvas") ?? "default";
  const rounds = Number(params.get("rounds") ?? 15);
  const only = params.get("ops")?.split(",");
  const hold = Number(params.get("hold") ?? 0);

  const target = surface(kind, W, H);
  const ctx = context2d(target, kind, false);
  engineFacts(ctx);
  figure("canvas", kind);
  const source = surface(kind, W, H);
  paintSource(context2d(source, kind));
  const tile = surface(kind, 64, 64);
  const tileCtx = context2d(tile, kind);
  tileCtx.drawImage(source, 0, 0, 64, 64);
  const frame = new VideoFrame(source, { timestamp: 0 });
  const pixels = context2d(source, kind).getImageData(0, 0, W, H);
  const read = () => void ctx.getImageData(0, 0, 1, 1);

  const chosen = ops(source, tile, frame, pixels).filter((op) => !only || only.includes(op.name));
  if (hold > 0) {
    const until = now() + hold * 1000;
    while (now() < until)
      for (const op of chosen) {
        op.run(ctx);
        read();
      }
  }
  for (const op of chosen) {
    op.run(ctx);
    read();
    const single: number[] = [];
    for (let i = 0; i < rounds; i++) {
      const t0 = now();
      op.run(ctx);
      read();
      single.push(now() - t0);
    }
    const t0 = now();
    for (let r = 0; r < 3; r++) {
      for (let i = 0; i < BATCH; i++) op.run(ctx);
      read();
    }
    figure(op.name, {
      op: median(single),
      batched: (now() - t0) / (3 * BATCH),
    });
    // Gives the engine's other threads a turn between operations, as a frame would.
    await new Promise((r) => setTimeout(r, 0));
  }
  frame.close();
}

run().then(
  () => console.log("bench:done"),
  (error: unknown) => console.log(`bench:fail ${error instanceof Error ? error.message : String(error)}`),
);
