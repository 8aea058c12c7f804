// The edit to an MP4 file inside the web view, as a row of stages: the plan says what each output
// frame shows, the feeder gets the pictures it reads, the composer draws it (on the page or on
// workers), the video encoder makes H.264 of it and the muxer puts the samples, after the sound,
// into the file the sink writes. One scope owns everything the stages open and closes it on
// every end of the run.
import { webAudioBuffer } from "../media/audio";
import type { ComposeInput, PointerTrack } from "../render/types";
import { AUDIO_BITS_PER_SEC, mixAudioLayers, pickAudioCodec, remapAudioToEdit } from "./audio";
import { encodeAudio } from "./audioEncoder";
import { chooseEncoder, encoderCandidates } from "./candidates";
import { openComposer, type Composer } from "./composer";
import { isIdentityEdit } from "./edit";
import { fallbackNote, FallbackList } from "./fallbacks";
import { Feeder } from "./feeder";
import { MuxSink } from "./muxer";
import { exportPlan, type ExportPlan } from "./plan";
import { pageExportPlatform, type ExportPlatform } from "./platform";
import { exportBitrate, isExportQuality, type ExportQuality } from "./quality";
import { ExportScope } from "./scope";
import { formatRemaining, TimeLeft, timingSummary, type PhaseSeconds } from "./timing";
import type { CancelToken, ExportExtras, ExportMediaElement, ExportOptions, ExportResult } from "./types";
import { VideoStage } from "./videoEncoder";

export const DEFAULT_MEMORY_LIMIT_BYTES = 1024 ** 3;
const PROGRESS_EVERY_MS = 120;

export async function exportVideo(
  video: ExportMediaElement,
  project: ComposeInput,
  track: PointerTrack,
  options: ExportOptions,
  extras: ExportExtras = {},
  P: ExportPlatform = pageExportPlatform(),
): Promise<ExportResult> {
  const scope = new ExportScope();
  try {
    return await run(scope, video, project, track, options, extras, P);
  } finally {
    scope.close();
  }
}

async function run(
  scope: ExportScope,
  video: ExportMediaElement,
  project: ComposeInput,
  track: PointerTrack,
  options: ExportOptions,
  extras: ExportExtras,
  P: ExportPlatform,
): Promise<ExportResult> {
  const started = P.now();
  const { width, height, fps, path } = options;
  const report = options.onProgress ?? (() => {});
  const token = options.cancelToken ?? { cancelled: false };
  const sharpen = Math.min(1, Math.max(0, options.sharpen || 0));
  const quality: ExportQuality = isExportQuality(options.quality) ? options.quality : "high";
  if (!P.VideoEncoder) throw new Error("WebCodecs is not available in this WebView2 runtime.");
  const Encoder = P.VideoEncoder;

  const { trimStart, trimEnd } = project;
  const plan = exportPlan(options.entries, trimStart, trimEnd, fps);
  const fallbacks = new FallbackList(P.warn);
  const profile: PhaseSeconds = { decode: 0, compose: 0, capture: 0, encoder: 0 };
  const feeder = new Feeder(P, scope, { video, project, track, options, extras, plan, token, fallbacks, profile });

  report(0.01, "Mixing audio");
  let mix = await mixAudioLayers(extras.audio ?? [], trimStart, trimEnd - trimStart, P.OfflineAudioContext);
  if (mix && !isIdentityEdit(plan.entries, trimStart, trimEnd)) {
    mix = remapAudioToEdit(mix, plan.entries, trimStart, fps, webAudioBuffer);
  }
  const audioCodec = mix ? await pickAudioCodec(P.AudioEncoder) : null;

  const bitrate = exportBitrate(quality, width, height, fps);
  const candidate = await chooseEncoder(encoderCandidates({ width, height, bitrate, fps }), (c) => Encoder.isConfigSupported(c));
  const estimateBytes = ((bitrate + (mix && audioCodec ? AUDIO_BITS_PER_SEC : 0)) * (plan.total / fps)) / 8;
  const streamed = estimateBytes > (options.memoryLimitBytes ?? DEFAULT_MEMORY_LIMIT_BYTES);
  const sink = new MuxSink(P, path, width, height, mix && audioCodec ? audioCodec : null, streamed);

  const wasPaused = video.paused;
  try {
    if (mix && audioCodec) {
      report(0.03, "Encoding audio");
      await encodeAudio(P, mix, audioCodec, sink.muxer);
    }

    const surface = P.canvas(width, height);
    if (!surface) throw new Error("Could not create 2D context for export");
    video.pause();
    extras.webcam?.el.pause();

    report(0.04, "Opening the recording");
    await feeder.open();
    const encoder = new VideoStage(P, scope, candidate, { width, height, fps }, sink, profile);
    const background = { key: project.style.background, blur: project.style.bgBlur || 0, dim: project.style.bgDim || 0 };
    const composer = openComposer(P, scope, {
      surface,
      pool: { W: width, H: height, project, track, entries: plan.entries, background },
      workers: options.composeWorkers,
      media: feeder.media,
      sharpen,
      fallbacks,
      profile,
    });

    await renderFrames(plan, feeder, composer, encoder, token, progress(P, plan.total, report));
    const { workers: composeWorkers, sharpened } = composer;
    composer.close();

    report(0.94, "Finalizing video");
    feeder.closeSources();
    const flushStart = P.now();
    P.log(
      `[export] ${encoder.frames} frames rendered in ${((P.now() - started) / 1000).toFixed(1)} s, flushing ${encoder.queued} queued`,
    );
    await encoder.finish();
    sink.muxer.finalize();
    const summary = timingSummary(profile);
    P.log(`[export] flushed + muxed in ${((P.now() - flushStart) / 1000).toFixed(1)} s`);
    P.log(`[export] ${feeder.kind} source, ${candidate.note} ${candidate.config.codec}, ${width}×${height}@${fps}: ${summary}`);

    report(0.96, "Writing file");
    const bytes = await sink.write();
    const sources = feeder.sources();
    for (const file of Object.keys(sources)) {
      if (sources[file] === "seek" && (file !== "recording" || options.sourceUrl)) fallbacks.add("seek", file);
    }
    if (fallbacks.list.length > 0) P.log(`[export] done with stand-ins: ${fallbackNote(fallbacks.list)}`);
    report(1, "Done");
    if (!wasPaused) await video.play().catch(() => {});
    return {
      frames: encoder.frames,
      seconds: (P.now() - started) / 1000,
      source: feeder.kind,
      hardwareEncoder: candidate.hardware,
      encoderNote: candidate.note,
      codec: candidate.config.codec,
      sharpened,
      bytes,
      bitrate,
      profile,
      streamed,
      composeWorkers,
      webcamDecoded: feeder.webcamWasDecoded,
      sources,
      fallbacks: fallbacks.list,
    };
  } catch (error) {
    return sink.fail(error);
  }
}

/** Every planned frame fed, composed and encoded, in order; the composer may run ahead of the encoder. */
async function renderFrames(
  plan: ExportPlan,
  feeder: Feeder,
  composer: Composer,
  encoder: VideoStage,
  token: CancelToken,
  frameDone: (index: number) => void,
): Promise<void> {
  const going = () => {
    if (token.cancelled) throw new Error("cancelled");
    if (encoder.failure !== null) throw encoder.failure;
  };
  const encodeOldest = async () => {
    const composed = await composer.take();
    try {
      await encoder.encode(composed.image);
    } finally {
      composed.release();
    }
    frameDone(encoder.frames);
  };
  for (let e = 0; e < plan.entries.length; e++) {
    for (const frame of plan.framesOf(e)) {
      going();
      await composer.submit(await feeder.prepare(frame, composer.fontsBeforeSubmit));
      if (composer.pending > composer.ahead) await encodeOldest();
    }
    feeder.entryDone(e);
  }
  while (composer.pending > 0) {
    going();
    await encodeOldest();
  }
}

/** The rendering progress, said at most every 120 ms and at the last frame, with the time left. */
function progress(P: ExportPlatform, total: number, report: NonNullable<ExportOptions["onProgress"]>) {
  let lastReport = -Infinity;
  const timeLeft = new TimeLeft(total);
  return (index: number) => {
    const now = P.now();
    timeLeft.frameDone(index, now);
    if (now - lastReport > PROGRESS_EVERY_MS || index === total) {
      lastReport = now;
      const left = timeLeft.seconds();
      report(0.05 + (index / total) * 0.87, left === null ? "Rendering" : `Rendering · ${formatRemaining(left)} left`);
    }
  };
}
