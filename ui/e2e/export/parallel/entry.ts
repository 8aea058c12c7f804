// The reference edit's frames composed by the export's own workers, through the pool as the
// export drives it: painted pictures handed in with each frame, frames taken back in order.
import { ComposePool } from "../../../src/export/composePool";
import { buildEditTimeline } from "../../../src/model/editList";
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

const [W, H] = [960, 540];

declare global {
  interface Window {
    /** Per frame: values differing between one worker and `workers`, and from the frame before. */
    compareWorkers(workers: number, times: number[]): Promise<{ kinds: string[]; differing: number[]; fromPrevious: number[] }>;
  }
}

const picture = new OffscreenCanvas(REFERENCE_W, REFERENCE_H).getContext("2d")!;
const webcam = new OffscreenCanvas(WEBCAM_W, WEBCAM_H).getContext("2d")!;
const reader = new OffscreenCanvas(W, H).getContext("2d", { willReadFrequently: true })!;

const differing = (a: Uint8ClampedArray, b: Uint8ClampedArray) => a.reduce((n, v, i) => n + (v === b[i] ? 0 : 1), 0);

window.compareWorkers = async (workers, times) => {
  const one = await composeWith(1, times);
  const many = await composeWith(workers, times);
  return {
    kinds: one.kinds.map((kind, i) => (kind === many.kinds[i] ? kind : `${kind} / ${many.kinds[i]}`)),
    differing: one.pixels.map((a, i) => differing(a, many.pixels[i])),
    fromPrevious: one.pixels.map((a, i) => (i === 0 ? -1 : differing(a, one.pixels[i - 1]))),
  };
};

async function composeWith(workers: number, times: number[]): Promise<{ pixels: Uint8ClampedArray[]; kinds: string[] }> {
  const project = referenceProject();
  const compose = referenceComposeInput(project);
  const timeline = buildEditTimeline(project.clips, project.inserts);
  const entries = timeline.entries;
  const background = { key: project.style.background, blur: project.style.bgBlur, dim: project.style.bgDim };
  const pool = new ComposePool(
    Array.from(
      { length: workers },
      () => new Worker(new URL("../../../src/export/composeWorker.ts", import.meta.url), { type: "module" }),
    ),
    { W, H, project: compose, track: compose.track, entries, background },
  );
  const kinds: string[] = [];
  try {
    for (const [index, time] of times.entries()) {
      const at = timeline.locate(time);
      kinds.push(at.kind);
      if (at.kind === "insert") {
        const entry = entries.findIndex((e) => e.kind === "insert" && e.insert.id === at.insert.id);
        pool.submit({ index, entry, t: at.local, time, media: [], images: [], stickers: [] });
        continue;
      }
      const entry = entries.findIndex((e) => e.kind === "video" && e.start <= at.t && at.t <= e.end);
      paintReferencePicture(picture, at.t);
      paintReferenceWebcam(webcam, at.t);
      const shot = await createImageBitmap(picture.canvas);
      const cam = await createImageBitmap(webcam.canvas);
      pool.submit({
        index,
        entry,
        t: at.t,
        time,
        picture: { source: shot, width: REFERENCE_W, height: REFERENCE_H },
        webcam: { source: cam, width: WEBCAM_W, height: WEBCAM_H },
        media: [],
        images: [],
        stickers: [],
      });
      shot.close();
      cam.close();
    }
    const pixels: Uint8ClampedArray[] = [];
    for (let index = 0; index < times.length; index++) {
      const { bitmap } = await pool.take(index);
      reader.drawImage(bitmap, 0, 0);
      bitmap.close();
      pixels.push(reader.getImageData(0, 0, W, H).data);
    }
    return { pixels, kinds };
  } finally {
    pool.close();
  }
}
