// A composed frame shown at half its size, with the preview handles over it: a square camera
// bubble fed a solid green picture and a text overlay on a solid plate, for the browser tests.
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import { registerStandInFonts } from "../../src/media/fonts";
import { pageMedia } from "../../src/media/pageMedia";
import { normalizeTextOverlay, type TextOverlay } from "../../src/model/elements/textOverlay";
import { defaultStyle } from "../../src/model/style";
import { emptyPointerTrack } from "../../src/render/camera/pointer";
import { composeFrame } from "../../src/render/compose";
import type { RenderEnv } from "../../src/render/env";
import { newFrameLayout, type ComposeInput } from "../../src/render/types";
import { PreviewHandles } from "../../src/studio/overlays";

const W = 1920;
const H = 1080;
const SCALE = 0.5;

function solid(colour: string, w: number, h: number): HTMLCanvasElement {
  const c = document.createElement("canvas");
  [c.width, c.height] = [w, h];
  const g = c.getContext("2d")!;
  g.fillStyle = colour;
  g.fillRect(0, 0, w, h);
  return c;
}

const base = defaultStyle();
const text = normalizeTextOverlay({
  id: "t",
  start: 0,
  end: 10,
  text: "Handle",
  x: 0.3,
  y: 0.3,
  bg: "#0000ff",
  bgOpacity: 1,
  anim: "none",
  animOut: "none",
  shadow: 0,
}) as TextOverlay;
const project: ComposeInput = {
  meta: { id: "rec", videoFile: "rec.mp4", width: W, height: H, fps: 30, durationMs: 10_000, firstFrameOffsetMs: 0 },
  track: emptyPointerTrack,
  trimStart: 0,
  trimEnd: 10,
  zooms: [],
  blurs: [],
  cams: [],
  webcamSegs: [],
  pops: [],
  fx: [],
  texts: [text],
  inserts: [],
  style: {
    ...base,
    background: "#303030",
    frame: "none",
    webcam: {
      ...base.webcam,
      enabled: true,
      mode: "bubble",
      position: "br",
      shape: "square",
      corner: 0,
      size: 0.25,
      border: false,
      shadow: false,
      backdrop: false,
      motion: "none",
      label: "",
      screenDim: 0,
      screenBlur: 0,
    },
  },
};

const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia };
const layout = newFrameLayout();

async function main() {
  registerStandInFonts();
  await document.fonts.load("800 40px Manrope", "Handle");
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [W, H];
  canvas.className = "preview-canvas";
  canvas.style.cssText = `display:block;width:${W * SCALE}px;height:${H * SCALE}px`;
  const picture = { source: solid("#808080", W, H), width: W, height: H };
  composeFrame(
    canvas.getContext("2d", { willReadFrequently: true })!,
    {
      W,
      H,
      picture,
      project,
      track: project.track,
      t: 5,
      webcam: { source: solid("#00ff00", 640, 360), width: 640, height: 360 },
      layout,
    },
    env,
  );
  const holder = document.getElementById("root")!;
  holder.style.cssText = `position:relative;margin:37px 0 0 53px;width:${W * SCALE}px;height:${H * SCALE}px`;
  holder.appendChild(canvas);
  const overlay = document.createElement("div");
  holder.appendChild(overlay);
  const noop = () => undefined;
  createRoot(overlay).render(
    <PreviewHandles
      layoutRef={{ current: layout }}
      scale={SCALE}
      cw={W}
      ch={H}
      targets={{ bubble: true, pop: null, text: "t", cam: false, fx: null }}
      onBubbleMove={noop}
      onBubbleResize={noop}
      onPopMove={noop}
      onTextMove={noop}
      onFxMove={noop}
      onCamRotate={noop}
      onCamPan={noop}
      onCamScale={noop}
    />,
  );
  (window as unknown as { handlesReady: boolean }).handlesReady = true;
}

void main();
