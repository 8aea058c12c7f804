// Runs inside the page: an overlay section over a moving recording at 1920x1080, timed with the
// page's clock. The card carries a badge, a heading, a line and pills drawn with the shared
// primitives, standing in for a kind's words.
import {
  sectionDefaults,
  type Section,
} from "../ui/src/model/elements/section";
import { pageMedia } from "../ui/src/media/pageMedia";
import type { RenderEnv } from "../ui/src/render/env";
import {
  drawOverlaySections,
  kindDrawers,
} from "../ui/src/render/drawers/sections/drawSection";
import {
  drawAnimatedLine,
  drawAnimatedParagraph,
} from "../ui/src/render/drawers/sections/motion";
import {
  drawBadge,
  drawPillRow,
} from "../ui/src/render/drawers/sections/plates";
import { sectionState } from "../ui/src/render/drawers/sections/state";
import { sectionFont } from "../ui/src/render/drawers/sections/util";

const [W, H] = [1920, 1080];
const FRAMES = 150;

export interface Figures {
  frameMs: number[];
}

kindDrawers.title = (ctx, w, h, s, palette, c) => {
  const R = sectionState.R;
  drawBadge(
    ctx,
    "Chapter 1",
    w / 2,
    0.3 * h,
    0.024 * R,
    palette,
    "center",
    c / 0.5,
  );
  ctx.font = sectionFont(700, 0.11 * R, s.font);
  drawAnimatedParagraph(
    ctx,
    s.title,
    w / 2,
    0.47 * h,
    0.11 * R,
    0.82 * w,
    palette.text,
    "center",
    s.anim,
    c / 0.7,
    1.08,
    true,
  );
  ctx.font = sectionFont(600, 0.042 * R, s.font);
  drawAnimatedLine(
    ctx,
    s.subtitle,
    w / 2,
    0.6 * h,
    0.042 * R,
    palette.dim,
    "center",
    s.anim,
    (c - 0.3) / 0.6,
  );
  drawPillRow(
    ctx,
    ["Windows", "4K", "60 fps"],
    w / 2,
    0.7 * h,
    0.03 * R,
    palette,
    (c - 0.4) / 0.6,
  );
};

/** A recording frame that changes every frame: a desktop with a moving window. */
function paintRecording(g: CanvasRenderingContext2D, i: number): void {
  g.fillStyle = "#f4f6fa";
  g.fillRect(0, 0, W, H);
  g.fillStyle = "#1f2a44";
  g.fillRect(0, 0, 420, H);
  g.fillStyle = "#3b82f6";
  g.fillRect(520 + ((i * 7) % 600), 200, 640, 420);
  g.fillStyle = "#9aa3b5";
  for (let k = 0; k < 20; k++)
    g.fillRect(540, 660 + 18 * k, 900 - 20 * (k % 5), 8);
}

/** Frames spread over the first `span` seconds of the section. */
export function run(patch: Partial<Section> = {}, span = 4.8): Figures {
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [W, H];
  const ctx = canvas.getContext("2d", { willReadFrequently: false })!;
  const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia };
  const section: Section = {
    ...sectionDefaults(),
    id: "bench",
    mode: "overlay",
    at: 0,
    duration: 5,
    title: "Frosted overlay card",
    subtitle: "Over the recording, with grain and confetti",
    bg: "video",
    bgBlur: 0.25,
    bgDim: 0.55,
    card: true,
    cardStyle: "frosted",
    overlay: "noise",
    overlayAmount: 0.6,
    deco: "confetti",
    decoAmount: 0.8,
    ...patch,
  };
  const project = { key: "midnight", blur: 0, dim: 0 };
  const frameMs: number[] = [];
  for (let i = -10; i < FRAMES; i++) {
    paintRecording(ctx, i);
    ctx.getImageData(0, 0, 1, 1);
    const t = (Math.max(0, i) * span) / FRAMES;
    const start = performance.now();
    drawOverlaySections(ctx, W, H, [section], t, project, env);
    // Reading a pixel makes the canvas finish the frame's drawing inside the timed span.
    ctx.getImageData(0, 0, 1, 1);
    if (i >= 0) frameMs.push(performance.now() - start);
  }
  return { frameMs };
}
