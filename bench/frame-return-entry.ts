// Runs inside the page, in Chromium or in Qt WebEngine: how a composed 1920x1080 frame is best
// handed from a composing worker to the page's encoder. Either the worker's canvas becomes an
// ImageBitmap (transferToImageBitmap), transferred, and the page makes the VideoFrame of it; or the
// worker makes the VideoFrame of its canvas and transfers that. Figures: the worker's hand-off
// (p50 ms), the page's part of each frame (p50 ms: frame made, encode called, closes), and the
// whole run in frames a second, encoded in H.264 with K workers. Figures go out as console lines
// "bench:figure {json}", then "bench:done". Query: frames=N (default 90), workers=K,K (default 1,4).

const W = 1920;
const H = 1080;

const figure = (name: string, value: unknown) =>
  console.log(`bench:figure ${JSON.stringify({ name, value })}`);
const median = (v: number[]) =>
  [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)] ?? NaN;

// The worker: a busy kept picture drawn zoomed and moved onto its output canvas each frame, as
// composeFrame draws the recording, then handed back the asked way.
const workerSource = `
const W = ${W}, H = ${H};
const kept = new OffscreenCanvas(W, H).getContext("2d", { alpha: false });
for (let i = 0; i < 400; i++) {
  kept.fillStyle = "hsl(" + ((i * 37) % 360) + " 70% 55%)";
  kept.fillRect((i * 97) % W, (i * 53) % H, 40 + (i % 7) * 20, 30 + (i % 5) * 25);
}
const out = new OffscreenCanvas(W, H).getContext("2d", { alpha: false });
onmessage = (e) => {
  const { index, route } = e.data;
  out.setTransform(1.1, 0, 0, 1.1, -(index % 50), -(index % 30));
  out.drawImage(kept.canvas, 0, 0);
  out.setTransform(1, 0, 0, 1, 0, 0);
  out.fillStyle = "#fff";
  out.fillRect(20 + (index % 200), 20, 60, 60);
  const t0 = performance.now();
  if (route === "bitmap") {
    const bitmap = out.canvas.transferToImageBitmap();
    postMessage({ index, ms: performance.now() - t0, bitmap }, [bitmap]);
  } else {
    const frame = new VideoFrame(out.canvas, { timestamp: Math.round(index * 33333) });
    postMessage({ index, ms: performance.now() - t0, frame }, [frame]);
  }
};`;

type Route = "bitmap" | "frame";
interface Answer {
  index: number;
  ms: number;
  bitmap?: ImageBitmap;
  frame?: VideoFrame;
}

async function encoderConfig(): Promise<VideoEncoderConfig> {
  for (const codec of [
    "avc1.640028",
    "avc1.4d0028",
    "avc1.420028",
    "avc1.42002a",
  ]) {
    const config: VideoEncoderConfig = {
      codec,
      width: W,
      height: H,
      bitrate: 12_000_000,
      framerate: 30,
      latencyMode: "realtime",
    };
    const support = await VideoEncoder.isConfigSupported(config).catch(
      () => null,
    );
    if (support?.supported) return config;
  }
  throw new Error("no H.264 encoder for 1920x1080");
}

async function run(
  route: Route,
  workers: number,
  frames: number,
  config: VideoEncoderConfig,
) {
  const url = URL.createObjectURL(
    new Blob([workerSource], { type: "text/javascript" }),
  );
  const pool = Array.from({ length: workers }, () => new Worker(url));
  const answers = new Map<number, Answer>();
  let wake: (() => void) | null = null;
  for (const w of pool)
    w.onmessage = (e: MessageEvent<Answer>) => {
      answers.set(e.data.index, e.data);
      wake?.();
    };
  let failure: unknown = null;
  const encoder = new VideoEncoder({
    output: () => {},
    error: (e) => (failure = e),
  });
  encoder.configure(config);
  const handoff: number[] = [];
  const pagePart: number[] = [];
  const ahead = 2 * workers;
  let sent = 0;
  const send = () => {
    if (sent < frames)
      pool[sent % workers].postMessage({ index: sent++, route });
  };
  const t0 = performance.now();
  for (let i = 0; i < ahead; i++) send();
  for (let i = 0; i < frames; i++) {
    while (!answers.has(i)) await new Promise<void>((r) => (wake = r));
    const a = answers.get(i)!;
    answers.delete(i);
    send();
    const p0 = performance.now();
    const frame =
      a.frame ??
      new VideoFrame(a.bitmap!, { timestamp: Math.round(i * 33333) });
    encoder.encode(frame, { keyFrame: i % 60 === 0 });
    frame.close();
    a.bitmap?.close();
    pagePart.push(performance.now() - p0);
    handoff.push(a.ms);
    while (encoder.encodeQueueSize > 8)
      await new Promise((r) => setTimeout(r, 2));
    if (failure) throw failure;
  }
  await encoder.flush();
  const fps = frames / ((performance.now() - t0) / 1000);
  encoder.close();
  pool.forEach((w) => w.terminate());
  URL.revokeObjectURL(url);
  return {
    workerHandoffMs: median(handoff.slice(3)),
    pagePartMs: median(pagePart.slice(3)),
    fps,
  };
}

(async () => {
  try {
    const query = new URLSearchParams(location.search);
    const frames = Number(query.get("frames") ?? 90);
    const counts = (query.get("workers") ?? "1,4").split(",").map(Number);
    const config = await encoderConfig();
    figure(
      "engine",
      `${navigator.userAgent.match(/Chrome\/[0-9.]+/)?.[0]}, ${config.codec}`,
    );
    for (const workers of counts)
      for (const route of ["bitmap", "frame"] as const)
        figure(
          `${route} x${workers}`,
          await run(route, workers, frames, config),
        );
    console.log("bench:done");
  } catch (error) {
    console.log(
      `bench:fail ${error instanceof Error ? error.message : String(error)}`,
    );
  }
})();
