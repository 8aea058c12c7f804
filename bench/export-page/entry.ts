// The export benchmark inside the page, in Chromium or in Qt WebEngine: the reference edit through
// the whole export at 1920x1080, 30 fps, "high", sharpen off, its file posted to the benchmark's
// server for ffprobe; then the encode-only limit: the same encoder configuration encoding blank
// frames of that size, rate and bit rate with the same queue limit. Figures go out as console
// lines "bench:figure {json}", then "bench:done".
import { loadReferenceFaces } from "../../ui/e2e/render/composeScenes";
import {
  chooseEncoder,
  encoderCandidates,
  exportBitrate,
  exportVideo,
  pageExportPlatform,
  timingSummary,
  waitForEncoderQueue,
} from "../../ui/src/export";
import { mediaDuration } from "../../ui/src/media/audio";
import { buildEditTimeline } from "../../ui/src/model/editList";
import {
  referenceComposeInput,
  referenceProject,
} from "../../ui/src/testing/reference";

const [W, H, FPS] = [1920, 1080, 30];
const ID = "rec-1700000000000";

const figure = (name: string, value: unknown) =>
  console.log(`bench:figure ${JSON.stringify({ name, value })}`);
const now = () => performance.now();

function element<T extends HTMLMediaElement>(el: T, url: string): Promise<T> {
  el.muted = true;
  el.preload = "auto";
  el.src = url;
  return new Promise((resolve, reject) => {
    el.onloadeddata = () => resolve(el);
    el.onerror = () => reject(new Error(`cannot load ${url}`));
  });
}

async function layer(url: string) {
  const context = new AudioContext();
  try {
    return {
      buffer: await context.decodeAudioData(
        await (await fetch(url)).arrayBuffer(),
      ),
      startVideoSec: -0.04,
      volume: 1,
    };
  } finally {
    void context.close();
  }
}

/** Blank frames of the export's size through the chosen configuration: frames per second. */
async function encodeOnly(
  config: VideoEncoderConfig,
  frames: number,
  queueLimit: number,
): Promise<number> {
  const canvas = Object.assign(document.createElement("canvas"), {
    width: W,
    height: H,
  });
  const ctx = canvas.getContext("2d", { alpha: false })!;
  ctx.fillStyle = "#202020";
  ctx.fillRect(0, 0, W, H);
  let failure: unknown = null;
  let returned = 0;
  const encoder = new VideoEncoder({
    output: () => void returned++,
    error: (e) => (failure = e),
  });
  encoder.configure(config);
  const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));
  const t0 = now();
  for (let i = 0; i < frames && failure === null; i++) {
    const frame = new VideoFrame(canvas, {
      timestamp: Math.round((i * 1e6) / FPS),
      duration: Math.round(1e6 / FPS),
    });
    encoder.encode(frame, { keyFrame: i % (2 * FPS) === 0 });
    frame.close();
    await waitForEncoderQueue(encoder, queueLimit, sleep);
  }
  await encoder.flush();
  const seconds = (now() - t0) / 1000;
  encoder.close();
  if (failure !== null) throw failure;
  if (returned !== frames)
    throw new Error(`encode-only: ${returned} of ${frames} frames came back`);
  return frames / seconds;
}

/**
 * Composing ahead on OffscreenCanvas workers (composeFrame is pure): the reference edit's first
 * `frames` frames composed by `count` workers from painted pictures, handed to VideoFrames in
 * order on the page. Frames per second of that hand-over.
 */
async function composeAhead(
  count: number,
  frames: number,
): Promise<{ fps: number; workerMs: number }> {
  const workers = Array.from(
    { length: count },
    () =>
      new Worker(new URL("./compose-worker.ts", import.meta.url), {
        type: "module",
      }),
  );
  const ready = new Map<number, ImageBitmap>();
  let workerMs = 0;
  let wake: (() => void) | null = null;
  for (const w of workers) {
    w.onmessage = (
      e: MessageEvent<{ index: number; bitmap: ImageBitmap; ms: number }>,
    ) => {
      ready.set(e.data.index, e.data.bitmap);
      if (e.data.index >= 2 * count) workerMs += e.data.ms;
      wake?.();
    };
  }
  // Warm-up: each worker's first frame loads its faces.
  const AHEAD = 2 * count;
  let asked = 0;
  const ask = () => {
    if (asked < frames) workers[asked % count].postMessage({ index: asked++ });
  };
  for (let i = 0; i < AHEAD; i++) ask();
  let t0 = 0;
  for (let i = 0; i < frames; i++) {
    while (!ready.has(i)) await new Promise<void>((r) => (wake = r));
    if (i === AHEAD) t0 = now();
    const bitmap = ready.get(i)!;
    ready.delete(i);
    const frame = new VideoFrame(bitmap, {
      timestamp: Math.round((i * 1e6) / FPS),
    });
    frame.close();
    bitmap.close();
    ask();
  }
  workers.forEach((w) => w.terminate());
  return {
    fps: (frames - AHEAD) / ((now() - t0) / 1000),
    workerMs: workerMs / (frames - AHEAD),
  };
}

interface CaptureParts {
  /** Copies of the pictures a frame reads, made for its worker, by kind of picture. */
  snapshot: Record<string, { s: number; n: number }>;
  /** The job posted to its worker. */
  handOff: number;
  /** The composed picture made a VideoFrame. */
  videoFrame: number;
  /** The encoder's encode call. */
  encode: number;
}

/**
 * Times the calls the export's capture phase is made of, by wrapping the platform the run is
 * given: the snapshots, the VideoFrame made of the composed picture and the encode call.
 */
function timedCapture(P: ReturnType<typeof pageExportPlatform>) {
  const parts: CaptureParts = {
    snapshot: {},
    handOff: 0,
    videoFrame: 0,
    encode: 0,
  };
  const time = <R>(
    part: "handOff" | "videoFrame" | "encode",
    fn: () => R,
  ): R => {
    const t0 = now();
    try {
      return fn();
    } finally {
      parts[part] += (now() - t0) / 1000;
    }
  };
  const kindOf = (source: CanvasImageSource) =>
    source instanceof VideoFrame
      ? "decoded frame"
      : source instanceof HTMLVideoElement
        ? "video element"
        : source.constructor.name;
  const snapshot = P.snapshot!;
  P.snapshot = async (source) => {
    const t0 = now();
    try {
      return await snapshot(source);
    } finally {
      const part = (parts.snapshot[kindOf(source)] ??= { s: 0, n: 0 });
      part.s += (now() - t0) / 1000;
      part.n++;
    }
  };
  const Frame = P.VideoFrame;
  P.VideoFrame = function (image: CanvasImageSource, init: VideoFrameInit) {
    return time("videoFrame", () => new Frame(image, init));
  } as unknown as typeof P.VideoFrame;
  const Encoder = P.VideoEncoder!;
  P.VideoEncoder = class extends (Encoder as unknown as typeof VideoEncoder) {
    encode(frame: VideoFrame, options?: VideoEncoderEncodeOptions): void {
      time("encode", () => super.encode(frame, options));
    }
  } as unknown as typeof Encoder;
  return { parts, time };
}

async function run(): Promise<void> {
  figure(
    "engine",
    /Chrome\/(\d+)/.exec(navigator.userAgent)?.[1] ?? navigator.userAgent,
  );
  const params = new URLSearchParams(location.search);
  if (params.get("only") !== "ahead") await exportAndLimit(params);
  const AHEAD_FRAMES = 240;
  figure("cores", navigator.hardwareConcurrency);
  const ahead: { workers: number; fps: number; workerMs: number }[] = [];
  for (const count of [1, 2, 4])
    ahead.push({
      workers: count,
      ...(await composeAhead(count, AHEAD_FRAMES)),
    });
  figure("compose ahead", ahead);
}

async function exportAndLimit(params: URLSearchParams): Promise<void> {
  await loadReferenceFaces();
  const media = (file: string) => `/media/${file}`;
  const video = await element(
    document.createElement("video"),
    media(`${ID}.mp4`),
  );
  const webcam = await element(
    document.createElement("video"),
    media(`${ID}.webcam.webm`),
  );
  await mediaDuration(webcam);
  const audio = [
    await layer(media(`${ID}.mic.wav`)),
    await layer(media(`${ID}.sys.wav`)),
  ];

  const project = referenceProject();
  const compose = referenceComposeInput(project);
  const entries = buildEditTimeline(project.clips, project.inserts).entries;

  // The file goes to the benchmark's server piece by piece, for ffprobe.
  let offset = 0;
  const P = pageExportPlatform();
  // "cpu": frames drawn on a canvas the engine keeps in memory (willReadFrequently), not on the GPU.
  const cpu = params.get("canvas") === "cpu";
  figure("canvas", cpu ? "in memory" : "default");
  if (cpu) {
    P.canvas = (width, height) => {
      const canvas = Object.assign(document.createElement("canvas"), {
        width,
        height,
      });
      const ctx = canvas.getContext("2d", {
        alpha: false,
        willReadFrequently: true,
      });
      return ctx ? { canvas, ctx } : null;
    };
  }
  P.sink = {
    exportBegin: async () =>
      void (await fetch("/sink/begin", { method: "POST" })),
    exportChunk: async (bytes) => {
      const body = new Uint8Array(
        bytes.buffer,
        bytes.byteOffset,
        bytes.byteLength,
      ).slice();
      await fetch(`/sink/chunk?offset=${offset}`, { method: "POST", body });
      offset += body.byteLength;
    },
    exportEnd: async () => void (await fetch("/sink/end", { method: "POST" })),
  };
  // The recording's frames timed apart from the rest of the decode phase (webcam seeks, media).
  let sourceMs = 0;
  const pick = P.pickFrameSource;
  P.pickFrameSource = async (...args) => {
    const source = await pick(...args);
    const at = source.at.bind(source);
    source.at = async (t) => {
      (window as unknown as { benchTrace?: string[] }).benchTrace?.push(
        `recording at ${t.toFixed(3)}`,
      );
      const start = now();
      try {
        return await at(t);
      } finally {
        sourceMs += now() - start;
      }
    };
    return source;
  };
  // Where the run is, for the runner to print when progress stops: the last calls into the
  // frame sources, the composing pool and the snapshots, begun and ended.
  const trace: string[] = [];
  (window as unknown as { benchTrace: string[] }).benchTrace = trace;
  const traced =
    <A extends unknown[], R>(name: string, fn: (...a: A) => Promise<R>) =>
    async (...a: A): Promise<R> => {
      trace.push(`${name} begin`);
      if (trace.length > 40) trace.shift();
      try {
        return await fn(...a);
      } finally {
        trace.push(`${name} end`);
      }
    };
  const openInOrder = P.openInOrder!;
  P.openInOrder = async (url) => {
    const source = await openInOrder(url);
    source.at = traced(`webcam at`, source.at.bind(source));
    return source;
  };
  // What the "capture" phase is made of, each part timed where the run calls it.
  const capture = timedCapture(P);
  const snapshot = P.snapshot!;
  P.snapshot = traced("snapshot", snapshot);
  const makePool = P.composePool!;
  P.composePool = (setup, count) => {
    const pool = makePool(setup, count);
    if (pool) {
      pool.take = traced("take", pool.take.bind(pool));
      const submit = pool.submit.bind(pool);
      pool.submit = (job) => capture.time("handOff", () => submit(job));
    }
    return pool;
  };
  const logs: string[] = [];
  P.log = (...parts) => void logs.push(parts.join(" "));
  P.warn = (...parts) => void logs.push(parts.join(" "));
  const stages: { stage: string; at: number }[] = [];
  let lastTenth = -1;
  // The first time left shown, against what was really left of the render then.
  let firstLeft: { at: number; estimateS: number } | null = null;
  const t0 = now();
  const result = await exportVideo(
    video,
    compose,
    compose.track,
    {
      width: W,
      height: H,
      fps: FPS,
      path: "/bench/export.mp4",
      entries,
      sourceUrl: media(`${ID}.mp4`),
      quality: "high",
      sharpen: 0,
      composeWorkers:
        params.get("workers") !== null
          ? Number(params.get("workers"))
          : undefined,
      onProgress: (fraction, stage) => {
        const tenth = Math.floor(fraction * 10);
        if (tenth !== lastTenth) {
          lastTenth = tenth;
          console.log(`bench:progress ${Math.round(fraction * 100)}% ${stage}`);
        }
        const left = /^Rendering · (\d+):(\d\d) left$/.exec(stage);
        if (left && !firstLeft)
          firstLeft = {
            at: now() - t0,
            estimateS: Number(left[1]) * 60 + Number(left[2]),
          };
        const name = stage.startsWith("Rendering") ? "Rendering" : stage;
        if (stages.at(-1)?.stage !== name)
          stages.push({ stage: name, at: now() - t0 });
      },
    },
    {
      audio,
      webcam: { el: webcam, startVideoSec: 0, url: media(`${ID}.webcam.webm`) },
    },
    P,
  );
  const outputSeconds = result.frames / FPS;
  figure("frames", result.frames);
  figure("output s", outputSeconds);
  figure("export s", result.seconds);
  figure("export fps", result.frames / result.seconds);
  figure("realtime", outputSeconds / result.seconds);
  figure("source", result.source);
  figure("encoder", `${result.encoderNote}`);
  figure("bitrate", result.bitrate);
  figure("bytes", result.bytes);
  figure("profile", result.profile);
  figure("workers", result.composeWorkers ?? 0);
  figure("webcam decoded", result.webcamDecoded ?? false);
  figure("summary", timingSummary(result.profile));
  figure("frame source s", sourceMs / 1000);
  figure("capture parts", capture.parts);
  figure("stages", stages);
  const renderEnd =
    stages[stages.findIndex((s) => s.stage === "Rendering") + 1]?.at;
  if (firstLeft && renderEnd !== undefined)
    figure("first time left", {
      ...firstLeft,
      actualS: (renderEnd - firstLeft.at) / 1000,
    });
  figure("logs", logs);

  const bitrate = exportBitrate("high", W, H, FPS);
  const candidate = await chooseEncoder(
    encoderCandidates({ width: W, height: H, bitrate, fps: FPS }),
    (c) => VideoEncoder.isConfigSupported(c),
  );
  figure("codec", candidate.config.codec);
  const limitFrames = Math.min(result.frames, 900);
  figure("encode-only frames", limitFrames);
  figure(
    "encode-only fps",
    await encodeOnly(
      candidate.config,
      limitFrames,
      candidate.hardware ? 12 : 8,
    ),
  );
}

run().then(
  () => console.log("bench:done"),
  (error: unknown) =>
    console.log(
      `bench:fail ${error instanceof Error ? error.message : String(error)}`,
    ),
);
