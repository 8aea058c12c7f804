// The reference edit's frames, with its section card showing a clip, composed from decoded frames
// (H.264 made and decoded here): straight from the VideoFrames on the page, from the page's kept
// canvases, and by the export's workers, which turn them into kept canvases of their own.
import { ComposePool, type ComposeJob } from "../../../src/export/composePool";
import { fontWaiter } from "../../../src/export/fontWait";
import { keptFrame } from "../../../src/export/keptFrame";
import { registerStandInFonts } from "../../../src/media/fonts";
import { Calibration, engineSeams, KeptPictures, type Conversion } from "../../../src/media/keptPicture";
import { namedCache } from "../../../src/media/mediaFrames";
import { newCanvas, scratchCanvas } from "../../../src/media/scratch";
import { buildEditTimeline } from "../../../src/model/editList";
import type { Project } from "../../../src/model/project";
import { composeFrame } from "../../../src/render/compose";
import { drawSection } from "../../../src/render/drawers/sections/drawSection";
import { sectionFonts } from "../../../src/render/drawers/sections/needs";
import type { RenderEnv } from "../../../src/render/env";
import { framePlan } from "../../../src/render/plan";
import type { FrameInput, MediaFrame } from "../../../src/render/types";
import {
  REFERENCE_H,
  REFERENCE_W,
  WEBCAM_H,
  WEBCAM_W,
  paintReferencePicture,
  paintReferenceWebcam,
  referenceComposeInput,
  referenceProject,
} from "../../../src/testing/reference";

const [W, H] = [1280, 720];
const CLIP = "card-clip.mp4";

declare global {
  interface Window {
    /** Per time: RGBA of the frame composed each way. */
    composeKept(
      times: number[],
    ): Promise<{ kinds: string[]; direct: string[]; page: Record<Conversion, string[]>; workers: string[] }>;
  }
}

registerStandInFonts(document.fonts);
const loadFonts = fontWaiter(document.fonts);

/** The pictures painted, then encoded as H.264 and decoded again, in order. */
async function decoded(paint: (g: OffscreenCanvasRenderingContext2D, i: number) => void, n: number, w: number, h: number) {
  const canvas = new OffscreenCanvas(w, h);
  const g = canvas.getContext("2d", { alpha: false })!;
  const chunks: EncodedVideoChunk[] = [];
  let failure: unknown = null;
  const config = { codec: "avc1.640028", width: w, height: h, bitrate: 40_000_000, avc: { format: "annexb" as const } };
  const encoder = new VideoEncoder({ output: (c) => chunks.push(c), error: (e) => (failure = e) });
  encoder.configure(config);
  for (let i = 0; i < n; i++) {
    paint(g, i);
    const frame = new VideoFrame(canvas, { timestamp: i * 33_333 });
    encoder.encode(frame, { keyFrame: true });
    frame.close();
  }
  await encoder.flush();
  encoder.close();
  const frames: VideoFrame[] = [];
  const decoder = new VideoDecoder({ output: (f) => frames.push(f), error: (e) => (failure = e) });
  decoder.configure({ codec: config.codec, codedWidth: w, codedHeight: h });
  for (const chunk of chunks) decoder.decode(chunk);
  await decoder.flush();
  decoder.close();
  if (failure) throw failure;
  return frames;
}

const reader = new OffscreenCanvas(W, H).getContext("2d", { willReadFrequently: true })!;
async function pixels(source: CanvasImageSource): Promise<string> {
  reader.drawImage(source, 0, 0);
  const bytes = new Uint8Array(reader.getImageData(0, 0, W, H).data.buffer);
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

function clipProject(): Project {
  const project = referenceProject();
  project.inserts = project.inserts.map((s) => ({ ...s, kind: "media", media: [{ file: CLIP, kind: "video", caption: "" }] }));
  return project;
}

window.composeKept = async (times) => {
  const project = clipProject();
  const compose = referenceComposeInput(project);
  const timeline = buildEditTimeline(project.clips, project.inserts);
  const entries = timeline.entries;
  const background = { key: project.style.background, blur: project.style.bgBlur, dim: project.style.bgDim };
  const at = times.map((time) => timeline.locate(time));
  const sourceTime = (i: number) => {
    const a = at[i];
    return a.kind === "insert" ? a.local : a.t;
  };
  const pictures = await decoded((g, i) => paintReferencePicture(g, sourceTime(i)), times.length, REFERENCE_W, REFERENCE_H);
  const webcams = await decoded((g, i) => paintReferenceWebcam(g, sourceTime(i)), times.length, WEBCAM_W, WEBCAM_H);
  // The card's clip: the dashboard a little later, at 1280 × 720.
  const clips = await decoded((g, i) => paintReferencePicture(g, 30 + sourceTime(i), 1280, 720), times.length, 1280, 720);

  const out = new OffscreenCanvas(W, H).getContext("2d", { alpha: false })!;
  const envWith = (media: (file: string) => MediaFrame | undefined): RenderEnv => ({
    tokens: {},
    dpr: 1,
    media,
    image: () => undefined,
    sticker: () => undefined,
    canvas: newCanvas,
    scratch: scratchCanvas,
    cache: namedCache,
  });
  const inputOf = (i: number): FrameInput => ({
    W,
    H,
    picture: { source: pictures[i], width: REFERENCE_W, height: REFERENCE_H },
    project: compose,
    track: compose.track,
    t: sourceTime(i),
    webcam: { source: webcams[i], width: WEBCAM_W, height: WEBCAM_H },
  });
  const clipOf = (i: number) => (file: string) => (file === CLIP ? { source: clips[i], width: 1280, height: 720 } : undefined);
  const drawn = async (i: number, input: FrameInput, env: RenderEnv) => {
    const a = at[i];
    if (a.kind === "insert") {
      await loadFonts(sectionFonts(a.insert));
      drawSection(out, W, H, a.insert, a.local, background, env, times[i]);
    } else {
      await loadFonts(framePlan(input).fonts);
      composeFrame(out, input, env);
    }
    return pixels(out.canvas);
  };

  const direct: string[] = [];
  for (let i = 0; i < times.length; i++) direct.push(await drawn(i, inputOf(i), envWith(clipOf(i))));
  // The page's kept canvases, turned each way in turn.
  const page = { copy: [] as string[], draw: [] as string[] };
  for (const how of ["copy", "draw"] as const) {
    const kept = new KeptPictures(engineSeams, new Calibration(how));
    for (let i = 0; i < times.length; i++) {
      const a = at[i];
      const fed = {
        index: i,
        entry: 0,
        t: sourceTime(i),
        time: times[i],
        ...(a.kind === "insert" ? { section: a.insert } : { input: inputOf(i) }),
      };
      const k = await keptFrame(kept, fed, { get: clipOf(i), prepare: async () => {} });
      page[how].push(await drawn(i, k.input ?? inputOf(i), envWith(k.media)));
    }
  }

  // The workers time both ways on their first frames and keep the faster: every frame twice, so
  // that the later ones are turned the chosen way alone.
  const pool = new ComposePool(
    [1, 2].map(() => new Worker(new URL("../../../src/export/composeWorker.ts", import.meta.url), { type: "module" })),
    { W, H, project: compose, track: compose.track, entries, background },
  );
  const workers: string[] = [];
  try {
    for (let j = 0; j < 2 * times.length; j++) {
      const i = j % times.length;
      const a = at[i];
      const entry = entries.findIndex((e) =>
        a.kind === "insert"
          ? e.kind === "insert" && e.insert.id === a.insert.id
          : e.kind === "video" && e.start <= a.t && a.t <= e.end,
      );
      const job: ComposeJob = { index: j, entry, t: sourceTime(i), time: times[i], media: [], images: [], stickers: [] };
      if (a.kind === "insert") job.media.push([CLIP, { source: clips[i].clone(), width: 1280, height: 720 }]);
      else {
        job.picture = { source: pictures[i].clone(), width: REFERENCE_W, height: REFERENCE_H };
        job.webcam = { source: webcams[i].clone(), width: WEBCAM_W, height: WEBCAM_H };
      }
      pool.submit(job);
      for (const [, m] of job.media) (m.source as VideoFrame).close();
      (job.picture?.source as VideoFrame | undefined)?.close();
      (job.webcam?.source as VideoFrame | undefined)?.close();
    }
    for (let j = 0; j < 2 * times.length; j++) {
      const { bitmap } = await pool.take(j);
      workers.push(await pixels(bitmap));
      bitmap.close();
    }
  } finally {
    pool.close();
    for (const f of [...pictures, ...webcams, ...clips]) f.close();
  }
  return { kinds: at.map((a) => a.kind), direct, page, workers };
};
