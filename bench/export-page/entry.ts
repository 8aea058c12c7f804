// The export benchmark inside the page, in Chromium or in Qt WebEngine: one edit through the whole
// export, its file posted to the benchmark's server for ffprobe; then the encode-only limit: the
// same encoder configuration encoding blank frames of that size, rate and bit rate with the same
// queue limit. The edit (?edit=): the reference edit at 1920x1080, 30 fps, "high", sharpen off
// (the default); "user", the user's edit at the same settings; "defaults", the user's edit at the
// export dialog's defaults; "long", the user's edit of the long take (long.mp4, ?seconds=) at
// 1920x1080, 30 fps. Frame-sized buffers made after the first frames are counted on the page and
// in the composing workers. Figures go out as console lines "bench:figure {json}", then
// "bench:done".
import { COUNTING, pageAllocations, type Allocation } from "./allocations";
import { loadReferenceFaces } from "../../ui/e2e/render/composeScenes";
import {
  chooseEncoder,
  encoderCandidates,
  exportBitrate,
  exportVideo,
  nativeExportSize,
  pageExportPlatform,
  timingSummary,
  waitForEncoderQueue,
  type ExportQuality,
} from "../../ui/src/export";
import { mediaDuration } from "../../ui/src/media/audio";
import { buildEditTimeline } from "../../ui/src/model/editList";
import {
  loadExportPrefs,
  sharpenAmounts,
} from "../../ui/src/studio/export/prefs";
import {
  referenceComposeInput,
  referenceProject,
} from "../../ui/src/testing/reference";
import { userComposeInput, userProject } from "./user-edit";

const ID = "rec-1700000000000";
// The frames before this are warm-up (faces, first pictures, workers starting); counted apart.
const WARM_UP_FRAMES = 60;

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
  const FPS = config.framerate ?? 30;
  const canvas = Object.assign(document.createElement("canvas"), {
    width: config.width,
    height: config.height,
  });
  const ctx = canvas.getContext("2d", { alpha: false })!;
  ctx.fillStyle = "#202020";
  ctx.fillRect(0, 0, config.width, config.height);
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
  const FPS = 30;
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
  const workers = P.workers!;
  const snapshot = workers.snapshot;
  P.workers = {
    ...workers,
    snapshot: async (source) => {
      const t0 = now();
      try {
        return await snapshot(source);
      } finally {
        const part = (parts.snapshot[kindOf(source)] ??= { s: 0, n: 0 });
        part.s += (now() - t0) / 1000;
        part.n++;
      }
    },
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
  figure("cores", navigator.hardwareConcurrency);
  const params = new URLSearchParams(location.search);
  const edit = params.get("edit") || "reference";
  if (params.get("only") !== "ahead") await exportAndLimit(params, edit);
  if (edit !== "reference") return;
  const AHEAD_FRAMES = 240;
  const ahead: { workers: number; fps: number; workerMs: number }[] = [];
  for (const count of [1, 2, 4])
    ahead.push({
      workers: count,
      ...(await composeAhead(count, AHEAD_FRAMES)),
    });
  figure("compose ahead", ahead);
}

interface Settings {
  width: number;
  height: number;
  fps: number;
  quality: ExportQuality;
  sharpen: number;
}

/** What one edit exports: its composing input, its entries, its take and its settings. */
async function editOf(edit: string, params: URLSearchParams) {
  const media = (file: string) => `/media/${file}`;
  const fixed: Settings = {
    width: 1920,
    height: 1080,
    fps: 30,
    quality: "high",
    sharpen: 0,
  };
  const sound = async () => [
    await layer(media(`${ID}.mic.wav`)),
    await layer(media(`${ID}.sys.wav`)),
  ];
  if (edit === "reference") {
    const project = referenceProject();
    const webcam = await element(
      document.createElement("video"),
      media(`${ID}.webcam.webm`),
    );
    await mediaDuration(webcam);
    return {
      compose: referenceComposeInput(project),
      entries: buildEditTimeline(project.clips, project.inserts).entries,
      file: `${ID}.mp4`,
      settings: fixed,
      extras: {
        audio: await sound(),
        webcam: {
          el: webcam,
          startVideoSec: 0,
          url: media(`${ID}.webcam.webm`),
        },
      },
    };
  }
  const seconds = edit === "long" ? Number(params.get("seconds")) : 60;
  if (!(seconds >= 60)) throw new Error(`no length for the long take`);
  const project = userProject(seconds);
  const entries = buildEditTimeline(project.clips, project.inserts).entries;
  const compose = userComposeInput(seconds);
  if (edit === "long")
    return { compose, entries, file: "long.mp4", settings: fixed, extras: {} };
  if (edit === "user")
    return {
      compose,
      entries,
      file: `${ID}.mp4`,
      settings: fixed,
      extras: { audio: await sound() },
    };
  if (edit !== "defaults") throw new Error(`no edit named ${edit}`);
  // As the dialog first opens: the native size of the picture in its padding (16:9, the
  // project's aspect), and the stored choices' defaults.
  const prefs = loadExportPrefs(null);
  const native = nativeExportSize(1920, 1080, 16 / 9, project.style.padding);
  return {
    compose,
    entries,
    file: `${ID}.mp4`,
    settings: changed(
      {
        width: native.w,
        height: native.h,
        fps: prefs.fps,
        quality: prefs.quality,
        sharpen: sharpenAmounts[prefs.sharpen],
      },
      params.get("settings") ?? "",
    ),
    extras: { audio: await sound() },
  };
}

/** The defaults with some settings changed (?settings=fps:30,sharpen:0,width:1920,height:1080), to see what each costs. */
function changed(settings: Settings, asked: string): Settings {
  const out: Record<string, unknown> = { ...settings };
  for (const pair of asked.split(",").filter(Boolean)) {
    const [key, value] = pair.split(":");
    if (!(key in out)) throw new Error(`no setting named ${key}`);
    out[key] = key === "quality" ? value : Number(value);
  }
  return out as unknown as Settings;
}

/** Frame-sized buffers made after warm-up, per frame, by where and kind. */
function allocationFigures(noted: readonly Allocation[], frames: number) {
  const all = noted.filter((a) => a.kind !== COUNTING);
  // A buffer a realm makes again where it made one before (the same call stack) is made per
  // frame; the first from its place is a layer's first use (a zoom or a blur that starts later),
  // kept after.
  const seen = new Set<string>();
  const again = all.map((a) => {
    const key = `${a.realm} ${a.kind} ${a.site}`;
    const made = seen.has(key);
    seen.add(key);
    return made;
  });
  const after = all.filter((a) => a.index >= WARM_UP_FRAMES);
  const repeated = all.filter((a, i) => a.index >= WARM_UP_FRAMES && again[i]);
  const byKind: Record<string, number> = {};
  for (const a of repeated) {
    const key = `${a.where} ${a.kind}`;
    byKind[key] = (byKind[key] ?? 0) + 1;
  }
  const pixelKind = (a: Allocation) => !a.kind.startsWith("bytes:");
  const repeatedPixels = repeated.filter(pixelKind).length;
  return {
    warmUp: WARM_UP_FRAMES,
    frames: Math.max(0, frames - WARM_UP_FRAMES),
    pixels: repeatedPixels,
    firstUses: after.filter(pixelKind).length - repeatedPixels,
    bytes: after.filter((a) => !pixelKind(a)).length,
    byKind,
    duringWarmUp: all.length - after.length,
    countingWorkers: noted.filter((a) => a.kind === COUNTING).length,
  };
}

async function exportAndLimit(
  params: URLSearchParams,
  editName: string,
): Promise<void> {
  await loadReferenceFaces();
  const media = (file: string) => `/media/${file}`;
  const edit = await editOf(editName, params);
  const { width: W, height: H, fps: FPS } = edit.settings;
  figure("settings", edit.settings);
  const video = await element(
    document.createElement("video"),
    media(edit.file),
  );

  // The file goes to the benchmark's server piece by piece, for ffprobe.
  const P = pageExportPlatform();
  pageAllocations.start(W, H);
  countComposingWorkers();
  let encoded = 0;
  P.VideoFrame = new Proxy(P.VideoFrame, {
    construct(target, [image, init]: [CanvasImageSource, VideoFrameInit]) {
      pageAllocations.frame(++encoded);
      return new target(image, init);
    },
  });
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
  let pieces: WebSocket | null = null;
  P.sink = {
    exportBegin: async () => {
      await fetch("/sink/begin", { method: "POST" });
      pieces = new WebSocket(`ws://${location.host}/sink/pieces`);
      await new Promise((resolve, reject) => {
        pieces!.onopen = resolve;
        pieces!.onerror = reject;
      });
    },
    exportChunk: async (bytes) => {
      const body = new Uint8Array(
        bytes.buffer,
        bytes.byteOffset,
        bytes.byteLength,
      ).slice();
      const answer = new Promise<string>((resolve) => {
        pieces!.onmessage = (event) => resolve(String(event.data));
      });
      pieces!.send(body);
      const said = await answer;
      if (said !== "ok") throw new Error(`sink: ${said}`);
    },
    exportEnd: async () => {
      pieces?.close();
      await fetch("/sink/end", { method: "POST" });
    },
    exportAbort: async () => {
      pieces?.close();
      await fetch("/sink/abort", { method: "POST" });
    },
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
  const workers = P.workers!;
  P.workers = {
    snapshot: traced("snapshot", workers.snapshot),
    pool: (setup, count) => {
      const pool = workers.pool(setup, count);
      if (pool) {
        pool.take = traced("take", pool.take.bind(pool));
        const submit = pool.submit.bind(pool);
        pool.submit = (job) => capture.time("handOff", () => submit(job));
      }
      return pool;
    },
  };
  const logs: string[] = [];
  P.log = (...parts) => void logs.push(parts.join(" "));
  P.warn = (...parts) => void logs.push(parts.join(" "));
  const stages: { stage: string; at: number }[] = [];
  let lastTenth = -1;
  // The first time left shown, against what was really left of the render then.
  let firstLeft: { at: number; estimateS: number } | null = null;
  const t0 = now();
  const { compose, entries } = edit;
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
      sourceUrl: media(edit.file),
      quality: edit.settings.quality,
      sharpen: edit.settings.sharpen,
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
    edit.extras,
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
  // The workers' last notes are on their way: give them a moment.
  await new Promise((r) => setTimeout(r, 500));
  figure(
    "allocations",
    allocationFigures(pageAllocations.all(), result.frames),
  );

  const bitrate = exportBitrate(edit.settings.quality, W, H, FPS);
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

/**
 * The export's composing workers started from the benchmark's own script, which counts their
 * frame-sized buffers before it runs the product's worker.
 */
function countComposingWorkers() {
  let counted = false;
  window.Worker = new Proxy(Worker, {
    construct(target, [url, options]: ConstructorParameters<typeof Worker>) {
      const composing =
        options?.name === "compose" || String(url).includes("composeWorker");
      if (!composing || counted) return new target(url, options);
      counted = true;
      try {
        return new Worker(
          new URL("./counted-compose-worker.ts", import.meta.url),
          { type: "module", name: "compose" },
        );
      } finally {
        counted = false;
      }
    },
  });
}

run().then(
  () => console.log("bench:done"),
  (error: unknown) =>
    console.log(
      `bench:fail ${error instanceof Error ? error.message : String(error)}`,
    ),
);
