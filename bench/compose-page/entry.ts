// The compositor benchmark inside the page, in Chromium or in Qt WebEngine: every output frame of
// the reference edit at 1920x1080 after 60 warm-up frames, the picture and the webcam painted
// untimed, each frame flushed by a 1x1 getImageData; the floor (one bare drawImage of the
// picture, flushed the same way); then the same frames again with a flush after each step, for
// where the time goes. Figures go out as console lines "bench:figure {json}", then "bench:done".
import { loadReferenceFaces } from "../../ui/e2e/render/composeScenes";
import { pageMedia } from "../../ui/src/media/pageMedia";
import { buildEditTimeline, type Located } from "../../ui/src/model/editList";
import { composeFrame, type StepMarks } from "../../ui/src/render/compose";
import { drawSection } from "../../ui/src/render/drawers/sections/drawSection";
import type { RenderEnv } from "../../ui/src/render/env";
import { newFrameLayout, type FrameInput } from "../../ui/src/render/types";
import {
  REFERENCE_FPS,
  REFERENCE_H,
  REFERENCE_W,
  WEBCAM_H,
  WEBCAM_W,
  paintReferencePicture,
  paintReferenceWebcam,
  referenceComposeInput,
  referenceProject,
} from "../../ui/src/testing/reference";

const [W, H] = [1920, 1080];
const WARM_UP = 60;
const FLOOR_FRAMES = 300;
// How far the floor's second draw enlarges the picture: about what a zoom-in shows.
const ENLARGED = 1.5;

const figure = (name: string, value: unknown) =>
  console.log(`bench:figure ${JSON.stringify({ name, value })}`);
const now = () => performance.now();

function context(w: number, h: number): CanvasRenderingContext2D {
  const c = document.createElement("canvas");
  [c.width, c.height] = [w, h];
  return c.getContext("2d")!;
}

async function run(): Promise<void> {
  figure(
    "engine",
    /Chrome\/(\d+)/.exec(navigator.userAgent)?.[1] ?? navigator.userAgent,
  );
  await loadReferenceFaces();
  const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia };
  const project = referenceProject();
  const compose = referenceComposeInput(project);
  const timeline = buildEditTimeline(project.clips, project.inserts);
  const count = Math.floor(timeline.outDuration * REFERENCE_FPS);
  const located: Located[] = Array.from({ length: count }, (_, i) =>
    timeline.locate(i / REFERENCE_FPS),
  );
  figure("frames", count);

  const out = context(W, H);
  const picture = context(REFERENCE_W, REFERENCE_H);
  const webcam = context(WEBCAM_W, WEBCAM_H);
  const flush = (g: CanvasRenderingContext2D) => g.getImageData(0, 0, 1, 1);
  const input = (t: number): FrameInput => ({
    W,
    H,
    picture: {
      source: picture.canvas,
      width: REFERENCE_W,
      height: REFERENCE_H,
    },
    project: compose,
    track: compose.track,
    t,
    webcam: { source: webcam.canvas, width: WEBCAM_W, height: WEBCAM_H },
  });
  const background = {
    key: project.style.background,
    blur: project.style.bgBlur,
    dim: project.style.bgDim,
  };
  /** Paints what the frame reads, untimed, and answers how to draw it. */
  const prepare = (i: number, marks?: StepMarks): (() => void) => {
    const at = located[i];
    if (at.kind === "insert") {
      return () => {
        drawSection(
          out,
          W,
          H,
          at.insert,
          at.local,
          background,
          env,
          i / REFERENCE_FPS,
        );
        marks?.("section card between clips");
      };
    }
    paintReferencePicture(picture, at.t);
    paintReferenceWebcam(webcam, at.t);
    flush(picture);
    flush(webcam);
    return () => void composeFrame(out, input(at.t), env, marks);
  };

  for (let i = 0; i < Math.min(WARM_UP, count); i++) {
    prepare(i)();
    flush(out);
  }
  const frameMs: number[] = [];
  for (let i = 0; i < count; i++) {
    const draw = prepare(i);
    const t0 = now();
    draw();
    flush(out);
    frameMs.push(now() - t0);
  }
  figure("frame ms", frameMs);

  const floorMs: number[] = [];
  for (let i = 0; i < FLOOR_FRAMES; i++) {
    const at = located[i];
    if (at.kind === "video") paintReferencePicture(picture, at.t);
    flush(picture);
    const t0 = now();
    out.drawImage(picture.canvas, 0, 0, W, H);
    flush(out);
    floorMs.push(now() - t0);
  }
  figure("floor ms", floorMs);

  // The card draws the picture with high-quality smoothing; zoomed in, that is an enlarging
  // resample, which costs the engine far more than a 1:1 copy.
  const enlargedMs: number[] = [];
  for (let i = 0; i < FLOOR_FRAMES; i++) {
    const at = located[i];
    if (at.kind === "video") paintReferencePicture(picture, at.t);
    flush(picture);
    const t0 = now();
    out.save();
    out.imageSmoothingEnabled = true;
    out.imageSmoothingQuality = "high";
    const [sw, sh] = [REFERENCE_W / ENLARGED, REFERENCE_H / ENLARGED];
    out.drawImage(
      picture.canvas,
      (REFERENCE_W - sw) / 2,
      (REFERENCE_H - sh) / 2,
      sw,
      sh,
      0,
      0,
      W,
      H,
    );
    out.restore();
    flush(out);
    enlargedMs.push(now() - t0);
  }
  figure("floor enlarged ms", enlargedMs);
  figure("floor enlarged by", ENLARGED);
  // Which output frames draw the picture enlarged onto the card (the card's width over the
  // picture pixels it shows), untimed.
  let enlarged = 0;
  const layout = newFrameLayout();
  for (let i = 0; i < count; i++) {
    const at = located[i];
    if (at.kind !== "video") continue;
    paintReferencePicture(picture, at.t);
    paintReferenceWebcam(webcam, at.t);
    composeFrame(out, { ...input(at.t), layout }, env);
    if (layout.card.w > layout.crop.sw) enlarged++;
  }
  figure("enlarged frames", enlarged);

  // Each step's time, flushed at its end; what follows the last step is the frame's finish.
  const steps = new Map<string, { ms: number; frames: number }>();
  const add = (step: string, ms: number) => {
    const s = steps.get(step) ?? { ms: 0, frames: 0 };
    s.ms += ms;
    s.frames += 1;
    steps.set(step, s);
  };
  for (let i = 0; i < count; i++) {
    let last = 0;
    const marks: StepMarks = (step, drawnOn) => {
      flush(drawnOn ?? out);
      const t = now();
      add(drawnOn ? `3D surface: ${step}` : step, t - last);
      last = t;
    };
    const draw = prepare(i, marks);
    last = now();
    draw();
    flush(out);
    add("finish", now() - last);
  }
  figure(
    "steps",
    [...steps].map(([step, s]) => ({ step, ...s })),
  );
  console.log("bench:done");
}

run().catch((error) => console.log(`bench:fail ${String(error)}`));
