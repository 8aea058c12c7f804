// Runs inside the page, in Chromium or in Qt WebEngine: the reference recording through each frame
// source onto a 1920x1080 canvas, the sharpen pass on that canvas, and the recorder's WAV decoded.
// Figures go out as console lines "bench:figure {json}", then "bench:done".
import { createSharpenPass } from "../ui/src/export/sharpen";
import { pickFrameSource, SeekFrameSource } from "../ui/src/media/frames";

const W = 1920;
const H = 1080;
const SEEK_FRAMES = 90;
const SHARPEN_FRAMES = 60;

const figure = (name: string, value: unknown) =>
  console.log(`bench:figure ${JSON.stringify({ name, value })}`);
const now = () => performance.now();

async function run(): Promise<void> {
  const params = new URLSearchParams(location.search);
  const video = params.get("video")!;
  const wav = params.get("wav")!;
  const fps = Number(params.get("fps") ?? 30);
  const frames = Number(params.get("frames") ?? 1800);
  figure(
    "engine",
    /Chrome\/(\d+)/.exec(navigator.userAgent)?.[1] ?? navigator.userAgent,
  );

  const canvas = document.createElement("canvas");
  canvas.width = W;
  canvas.height = H;
  // Opaque, as the export's canvas is; "cpu": one the engine keeps in memory (willReadFrequently)
  // rather than on the GPU.
  const ctx = canvas.getContext(
    "2d",
    params.get("canvas") === "cpu"
      ? { alpha: false, willReadFrequently: true }
      : { alpha: false },
  )!;
  figure("canvas", params.get("canvas") === "cpu" ? "in memory" : "default");
  const probe = document
    .createElement("canvas")
    .getContext("2d", { willReadFrequently: true })!;
  const settle = (source: CanvasImageSource) => {
    probe.drawImage(source, 0, 0, 1, 1);
    probe.getImageData(0, 0, 1, 1);
  };

  const element = document.createElement("video");
  element.muted = true;
  element.preload = "auto";
  element.src = video;
  await new Promise((resolve, reject) => {
    element.onloadeddata = resolve;
    element.onerror = () =>
      reject(new Error("the video element cannot load the recording"));
  });

  let t0 = now();
  const sequential = await pickFrameSource(element, video);
  figure("sequential kind", sequential.kind);
  figure("sequential open ms", now() - t0);
  if (sequential.kind === "decode") {
    t0 = now();
    for (let i = 0; i < frames; i++)
      ctx.drawImage(await sequential.at(i / fps), 0, 0, W, H);
    settle(canvas);
    figure("sequential fps", frames / ((now() - t0) / 1000));
    figure("sequential frames", frames);
    // Apart: handing out frames without drawing, and drawing one frame again and again.
    t0 = now();
    for (let i = 0; i < frames; i++) await sequential.at(i / fps);
    figure("at only fps", frames / ((now() - t0) / 1000));
    const held = await sequential.at(0);
    t0 = now();
    for (let i = 0; i < 60; i++) ctx.drawImage(held, 0, 0, W, H);
    settle(canvas);
    figure("draw ms", (now() - t0) / 60);
    // Other ways onto the canvas, to see whether the engine's own drawImage is the floor.
    t0 = now();
    for (let i = 0; i < 60; i++) {
      const bitmap = await createImageBitmap(held);
      ctx.drawImage(bitmap, 0, 0, W, H);
      bitmap.close();
    }
    settle(canvas);
    figure("draw bitmap ms", (now() - t0) / 60);
    const glCanvas = document.createElement("canvas");
    glCanvas.width = W;
    glCanvas.height = H;
    const gl = glCanvas.getContext("webgl2", {
      alpha: false,
      antialias: false,
      preserveDrawingBuffer: false,
    });
    if (gl) {
      const texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      const fb = gl.createFramebuffer();
      t0 = now();
      for (let i = 0; i < 60; i++) {
        gl.texImage2D(
          gl.TEXTURE_2D,
          0,
          gl.RGBA,
          gl.RGBA,
          gl.UNSIGNED_BYTE,
          held,
        );
        gl.bindFramebuffer(gl.READ_FRAMEBUFFER, fb);
        gl.framebufferTexture2D(
          gl.READ_FRAMEBUFFER,
          gl.COLOR_ATTACHMENT0,
          gl.TEXTURE_2D,
          texture,
          0,
        );
        gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
        gl.blitFramebuffer(
          0,
          0,
          W,
          H,
          0,
          H,
          W,
          0,
          gl.COLOR_BUFFER_BIT,
          gl.NEAREST,
        );
        ctx.drawImage(glCanvas, 0, 0, W, H);
      }
      settle(canvas);
      figure("draw webgl ms", (now() - t0) / 60);
    }
  }
  sequential.close();

  const seeking = new SeekFrameSource(element, 0);
  t0 = now();
  for (let i = 0; i < SEEK_FRAMES; i++)
    ctx.drawImage(await seeking.at(i / fps), 0, 0, W, H);
  settle(canvas);
  figure("seek fps", SEEK_FRAMES / ((now() - t0) / 1000));

  const pass = createSharpenPass(W, H);
  if (pass) {
    settle(pass.apply(canvas, 0.7));
    t0 = now();
    for (let i = 0; i < SHARPEN_FRAMES; i++) settle(pass.apply(canvas, 0.7));
    figure("sharpen ms", (now() - t0) / SHARPEN_FRAMES);
    // As the export takes it: a VideoFrame of the pass's canvas, its pixels read out as an
    // encoder reads them.
    let bytes = new Uint8Array(0);
    t0 = now();
    for (let i = 0; i < SHARPEN_FRAMES; i++) {
      const frame = new VideoFrame(pass.apply(canvas, 0.7), { timestamp: i });
      try {
        if (bytes.length < frame.allocationSize())
          bytes = new Uint8Array(frame.allocationSize());
        await frame.copyTo(bytes);
      } finally {
        frame.close();
      }
    }
    figure("sharpen frame ms", (now() - t0) / SHARPEN_FRAMES);
    pass.dispose();
  } else figure("sharpen ms", "no pass");

  const context = new AudioContext();
  try {
    const decoded = await context.decodeAudioData(
      await (await fetch(wav)).arrayBuffer(),
    );
    figure(
      "wav",
      `${decoded.numberOfChannels} channels, ${decoded.duration.toFixed(2)} s at ${decoded.sampleRate} Hz`,
    );
  } catch (error) {
    figure(
      "wav",
      `does not decode: ${error instanceof Error ? error.message : String(error)}`,
    );
  } finally {
    void context.close();
  }
}

run().then(
  () => console.log("bench:done"),
  (error: unknown) =>
    console.log(
      `bench:fail ${error instanceof Error ? error.message : String(error)}`,
    ),
);
