// Runs inside the test page: the real export pipeline on the media server's recording, its file
// handed piece by piece to the test (window.sinkBegin, sinkChunk as base64, sinkEnd, sinkAbort).
import { exportVideo, pageExportPlatform, type ExportResult } from "../../src/export";
import type { EditEntry } from "../../src/model/editList";
import type { ComposeInput } from "../../src/render/types";
import { referenceComposeInput, referenceProject } from "../../src/testing/reference";

declare global {
  interface Window {
    sinkBegin(path: string): Promise<void>;
    sinkChunk(base64: string, length: number): Promise<void>;
    sinkEnd(): Promise<void>;
    sinkAbort(): Promise<void>;
  }
}

export interface RunParams {
  video: string;
  wav: string | null;
  width: number;
  height: number;
  fps: number;
  seconds: number;
  entries: EditEntry[];
  memoryLimitBytes?: number;
  cancelAtFrame?: number;
}

function base64(bytes: Uint8Array): string {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

/** A plain project over the test picture: the drawers run, no text needs a face. */
function plainProject(width: number, height: number, seconds: number): ComposeInput {
  const project = referenceProject();
  const base = referenceComposeInput({
    ...project,
    zooms: [],
    blurs: [],
    cams: [],
    webcamSegs: [],
    pops: [],
    fx: [],
    texts: [],
    inserts: [],
    style: { ...project.style, keystrokes: { ...project.style.keystrokes, enabled: false } },
  });
  return { ...base, meta: { ...base.meta, width, height, durationMs: seconds * 1000 }, trimStart: 0, trimEnd: seconds };
}

export async function run(params: RunParams): Promise<{ result: ExportResult | null; error: string | null; logs: string[] }> {
  const logs: string[] = [];
  const video = document.createElement("video");
  video.muted = true;
  video.preload = "auto";
  video.src = params.video;
  await new Promise((resolve, reject) => {
    video.onloadeddata = resolve;
    video.onerror = () => reject(new Error("the video element cannot load the recording"));
  });
  const audio = [];
  if (params.wav) {
    const context = new AudioContext();
    const buffer = await context.decodeAudioData(await (await fetch(params.wav)).arrayBuffer());
    void context.close();
    audio.push({ buffer, startVideoSec: 0, volume: 1 });
  }
  const token = { cancelled: false };
  const base = pageExportPlatform();
  const P = {
    ...base,
    sink: {
      exportBegin: (path: string) => window.sinkBegin(path),
      exportChunk: (bytes: ArrayBufferView) => {
        const view = new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        return window.sinkChunk(base64(view), view.length);
      },
      exportEnd: () => window.sinkEnd(),
      exportAbort: () => window.sinkAbort(),
    },
    drawers: {
      ...base.drawers,
      composeFrame: (...args: Parameters<typeof base.drawers.composeFrame>) => {
        frames++;
        if (frames === params.cancelAtFrame) token.cancelled = true;
        return base.drawers.composeFrame(...args);
      },
    },
    log: (...parts: unknown[]) => void logs.push(parts.join(" ")),
    warn: (...parts: unknown[]) => void logs.push(parts.join(" ")),
  };
  let frames = 0;
  const project = plainProject(params.width, params.height, params.seconds);
  try {
    const result = await exportVideo(
      video,
      project,
      project.track,
      {
        width: params.width,
        height: params.height,
        fps: params.fps,
        path: "/export/out.mp4",
        entries: params.entries,
        sourceUrl: params.video,
        quality: "high",
        cancelToken: token,
        memoryLimitBytes: params.memoryLimitBytes,
      },
      { audio },
      P,
    );
    return { result, error: null, logs };
  } catch (error) {
    return { result: null, error: String(error), logs };
  }
}
