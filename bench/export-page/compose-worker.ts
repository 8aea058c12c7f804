// One of the export benchmark's composing workers: the reference edit's frames composed on an
// OffscreenCanvas from pictures painted for their time, each handed back as an ImageBitmap.
import { registerStandInFonts } from "../../ui/src/media/fonts";
import { pageMedia } from "../../ui/src/media/pageMedia";
import { buildEditTimeline } from "../../ui/src/model/editList";
import { composeFrame } from "../../ui/src/render/compose";
import { drawSection } from "../../ui/src/render/drawers/sections/drawSection";
import type { RenderEnv } from "../../ui/src/render/env";
import { framePlan } from "../../ui/src/render/plan";
import type { FrameInput } from "../../ui/src/render/types";
import {
  REFERENCE_H,
  REFERENCE_W,
  WEBCAM_H,
  WEBCAM_W,
  paintReferencePicture,
  paintReferenceWebcam,
  referenceComposeInput,
  referenceProject,
} from "../../ui/src/testing/reference";

const [W, H, FPS] = [1920, 1080, 30];
const scope = self as unknown as DedicatedWorkerGlobalScope & {
  fonts: FontFaceSet;
};
registerStandInFonts(scope.fonts);
const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia };
const project = referenceProject();
const compose = referenceComposeInput(project);
const timeline = buildEditTimeline(project.clips, project.inserts);
const out = new OffscreenCanvas(W, H).getContext("2d", { alpha: false })!;
const picture = new OffscreenCanvas(REFERENCE_W, REFERENCE_H).getContext("2d")!;
const webcam = new OffscreenCanvas(WEBCAM_W, WEBCAM_H).getContext("2d")!;
const background = {
  key: project.style.background,
  blur: project.style.bgBlur,
  dim: project.style.bgDim,
};
const loaded = new Set<string>();

scope.onmessage = async (event: MessageEvent<{ index: number }>) => {
  const { index } = event.data;
  const t0 = performance.now();
  const at = timeline.locate(index / FPS);
  if (at.kind === "insert")
    drawSection(out, W, H, at.insert, at.local, background, env, index / FPS);
  else {
    paintReferencePicture(picture, at.t);
    paintReferenceWebcam(webcam, at.t);
    const input: FrameInput = {
      W,
      H,
      picture: {
        source: picture.canvas,
        width: REFERENCE_W,
        height: REFERENCE_H,
      },
      project: compose,
      track: compose.track,
      t: at.t,
      webcam: { source: webcam.canvas, width: WEBCAM_W, height: WEBCAM_H },
    };
    const fonts = framePlan(input).fonts.filter((f) => !loaded.has(f));
    await Promise.all(fonts.map((f) => scope.fonts.load(f).catch(() => [])));
    fonts.forEach((f) => loaded.add(f));
    composeFrame(out, input, env);
  }
  // One pixel read back: the frame is really drawn before its time is taken.
  out.getImageData(W / 2, H / 2, 1, 1);
  const ms = performance.now() - t0;
  const bitmap = (out.canvas as OffscreenCanvas).transferToImageBitmap();
  scope.postMessage({ index, bitmap, ms }, [bitmap]);
};
