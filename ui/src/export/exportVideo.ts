// The edit to an MP4 file inside the web view: the sound mixed, re-timed and encoded first, then
// every output frame drawn by the preview's drawers, encoded as H.264 and muxed. A short file is
// built whole in memory (fast start) and then written; one whose estimate passes the memory
// limit is muxed as fragmented MP4 and streamed to the sink while it is made.
import { ArrayBufferTarget, Muxer, StreamTarget } from "mp4-muxer";
import { webAudioBuffer } from "../media/audio";
import { seekVideo, type FrameSource, type SeekableVideo, type SeekOptions } from "../media/frames";
import type { Section } from "../model/elements/section";
import type { RenderEnv } from "../render/env";
import { framePlan } from "../render/plan";
import type { ComposeInput, FrameInput, PictureSource, PointerTrack, WebcamFrame } from "../render/types";
import {
  AUDIO_BITS_PER_SEC,
  AUDIO_CHANNELS,
  AUDIO_RATE,
  mixAudioLayers,
  pickAudioCodec,
  remapAudioToEdit,
  type AudioCodecChoice,
} from "./audio";
import { sectionFiles, sectionFonts } from "../render/drawers/sections/needs";
import { annexBToAvc, avcDecoderConfig } from "./avc";
import type { ComposeJob, ComposePool } from "./composePool";
import { inOrderMedia, lastEntries } from "./inOrderMedia";
import { chooseEncoder, encoderCandidates } from "./candidates";
import { entryFrames, entrySpeed, exportEntries, isIdentityEdit } from "./edit";
import { PieceStream, slices } from "./pieces";
import type { ExportExtras, ExportFallback, ExportMediaElement, ExportOptions, ExportResult, InsertMediaPreparer } from "./types";
import { pageExportPlatform, type AudioEncoderLike, type ExportPlatform, type VideoEncoderLike } from "./platform";
import { exportBitrate, isExportQuality, type ExportQuality } from "./quality";
import type { SharpenPass } from "./sharpen";
import { fallbackNote } from "./fallbacks";
import { formatRemaining, TimeLeft, timingSummary, type PhaseSeconds } from "./timing";

export const DEFAULT_MEMORY_LIMIT_BYTES = 1024 ** 3;
// A seek of the webcam or an imported clip that has not landed by then is given up (the frame
// shows what the element shows).
const MEDIA_SEEK_TIMEOUT_MS = 5000;
const PROGRESS_EVERY_MS = 120;
// Frames a worker may hold besides the one being encoded: enough to keep it busy while the page
// prepares and encodes, few enough to bound memory (each holds a decoded picture and a bitmap).
const AHEAD_PER_WORKER = 2;
const QUEUE_POLL_MS = 8;

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

/**
 * Waits while the encoder holds more than `limit` frames: on its "dequeue" event where it is an
 * event target, else (older engines have no such event) every 8 ms.
 */
export async function waitForEncoderQueue(
  encoder: VideoEncoderLike,
  limit: number,
  sleep: (ms: number) => Promise<void>,
): Promise<void> {
  while (encoder.encodeQueueSize > limit && encoder.state === "configured") {
    if (typeof encoder.addEventListener !== "function") {
      await sleep(QUEUE_POLL_MS);
      continue;
    }
    let onDequeue: () => void = () => {};
    const dequeued = new Promise<void>((resolve) => (onDequeue = resolve));
    encoder.addEventListener("dequeue", onDequeue);
    await Promise.race([dequeued, sleep(QUEUE_POLL_MS)]);
    encoder.removeEventListener?.("dequeue", onDequeue);
  }
}

/** Seeks an element for a frame; a failure or a stall leaves it where it is. */
export async function seekQuietly(el: SeekableVideo, t: number, options: SeekOptions): Promise<void> {
  await seekVideo(el, t, options).catch(() => {});
}

interface Muxing {
  muxer: Muxer<ArrayBufferTarget | StreamTarget>;
  target: ArrayBufferTarget | null;
  stream: PieceStream | null;
}

function makeMuxer(width: number, height: number, audio: AudioCodecChoice | null, streamed: boolean): Muxing {
  const stream = streamed ? new PieceStream() : null;
  const target = stream ? null : new ArrayBufferTarget();
  const muxer = new Muxer<ArrayBufferTarget | StreamTarget>({
    target: stream ? new StreamTarget({ onData: (data, position) => stream.write(data, position) }) : target!,
    video: { codec: "avc", width, height },
    audio: audio ? { codec: audio.mux, sampleRate: AUDIO_RATE, numberOfChannels: AUDIO_CHANNELS } : undefined,
    fastStart: stream ? "fragmented" : "in-memory",
    firstTimestampBehavior: "offset",
  });
  return { muxer, target, stream };
}

function chunkBytes(chunk: EncodedVideoChunk | EncodedAudioChunk): Uint8Array {
  const data = new Uint8Array(chunk.byteLength);
  chunk.copyTo(data);
  return data;
}

async function encodeAudio(P: ExportPlatform, mix: AudioBuffer, codec: AudioCodecChoice, muxer: Muxing["muxer"]): Promise<void> {
  let failure: unknown = null;
  // An encoder pads its last packet and may flush one more past the end (the older engine's
  // packets are 60 ms): the track ends where the mix does, so the sound is as long as the video.
  const endUs = Math.round((mix.length / AUDIO_RATE) * 1_000_000);
  const encoder: AudioEncoderLike = new P.AudioEncoder!({
    output: (chunk, meta) => {
      if (chunk.timestamp >= endUs) return;
      const duration = Math.min(chunk.duration ?? 0, endUs - chunk.timestamp);
      muxer.addAudioChunkRaw(chunkBytes(chunk), chunk.type, chunk.timestamp, duration, meta);
    },
    error: (error) => (failure ??= error),
  });
  try {
    encoder.configure({
      codec: codec.codec,
      sampleRate: AUDIO_RATE,
      numberOfChannels: AUDIO_CHANNELS,
      bitrate: AUDIO_BITS_PER_SEC,
    });
    const left = mix.getChannelData(0);
    const right = mix.numberOfChannels > 1 ? mix.getChannelData(1) : left;
    const BLOCK = 4800;
    for (let offset = 0; offset < mix.length && failure === null; offset += BLOCK) {
      const n = Math.min(BLOCK, mix.length - offset);
      const planar = new Float32Array(2 * n);
      planar.set(left.subarray(offset, offset + n), 0);
      planar.set(right.subarray(offset, offset + n), n);
      const data = new P.AudioData({
        format: "f32-planar",
        sampleRate: AUDIO_RATE,
        numberOfFrames: n,
        numberOfChannels: AUDIO_CHANNELS,
        timestamp: Math.round((offset / AUDIO_RATE) * 1_000_000),
        data: planar,
      });
      encoder.encode(data);
      data.close();
    }
    if (failure === null) await encoder.flush();
  } finally {
    if (encoder.state !== "closed") encoder.close();
  }
  if (failure !== null) throw failure;
}

function pictureOf(project: ComposeInput, sourceRect: ExportOptions["sourceRect"]): Omit<PictureSource, "source"> {
  if (sourceRect) return { width: sourceRect.w, height: sourceRect.h, srcX: sourceRect.x, srcY: sourceRect.y };
  const crop = (project.meta as { crop?: { x: number; y: number; width: number; height: number } | null }).crop;
  return {
    width: crop?.width ?? project.meta.width,
    height: crop?.height ?? project.meta.height,
    srcX: crop?.x ?? 0,
    srcY: crop?.y ?? 0,
  };
}

/** One output frame as prepared for drawing: a section at its local time, or a video frame's input. */
interface Prepared {
  entry: number;
  /** Source time of a video frame, local time of a section. */
  t: number;
  /** Output time. */
  time: number;
  section?: Section;
  input?: FrameInput;
}

/** Frame `index` as its worker gets it: copies of every picture it reads (closed by `closeJob`). */
async function composeJob(
  pool: ComposePool,
  index: number,
  frame: Prepared,
  media: InsertMediaPreparer,
  P: ExportPlatform,
): Promise<ComposeJob> {
  const job: ComposeJob = { index, entry: frame.entry, t: frame.t, time: frame.time, media: [], images: [], stickers: [] };
  try {
    await copyInto(job, pool, index, frame, media, P);
  } catch (error) {
    // The copies made before a failed one would stay open.
    closeJob(job);
    throw error;
  }
  return job;
}

async function copyInto(
  job: ComposeJob,
  pool: ComposePool,
  index: number,
  frame: Prepared,
  media: InsertMediaPreparer,
  P: ExportPlatform,
): Promise<void> {
  const snapshot = P.snapshot!;
  const plan = frame.input ? framePlan(frame.input) : null;
  for (const file of frame.section ? sectionFiles(frame.section) : plan!.media) {
    const m = media.get(file);
    if (m) job.media.push([file, { source: await snapshot(m.source), width: m.width, height: m.height }]);
  }
  if (!frame.input) return;
  const { input } = frame;
  job.picture = { ...input.picture, source: await snapshot(input.picture.source) };
  if (input.webcam) job.webcam = { ...input.webcam, source: await snapshot(input.webcam.source) };
  for (const key of plan!.images) {
    const picture = pool.needsImage(index, key) ? P.env.image(key) : undefined;
    if (picture) job.images.push([key, (await snapshot(picture.source)) as ImageBitmap]);
  }
  for (const file of plan!.stickers) {
    const sticker = P.env.sticker(file);
    const effect = input.project.fx.find(
      (e) => e.kind === "sticker" && e.file === file && e.start <= input.t && input.t <= e.end,
    );
    if (!sticker || !effect) continue;
    const source = await snapshot(sticker.frame(input.t - effect.start));
    job.stickers.push([file, { kind: sticker.kind, width: sticker.width, height: sticker.height, source }]);
  }
}

function closeJob(job: ComposeJob): void {
  const close = (source: CanvasImageSource | undefined) => (source as { close?: () => void } | undefined)?.close?.();
  close(job.picture?.source);
  close(job.webcam?.source);
  for (const [, m] of job.media) close(m.source);
  for (const [, bitmap] of job.images) bitmap.close();
  for (const [, s] of job.stickers) close(s.source);
}

const noMedia: InsertMediaPreparer = { get: () => undefined, prepare: async () => {} };

export async function exportVideo(
  video: ExportMediaElement,
  project: ComposeInput,
  track: PointerTrack,
  options: ExportOptions,
  extras: ExportExtras = {},
  P: ExportPlatform = pageExportPlatform(),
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
  const entries = exportEntries(options.entries, trimStart, trimEnd);
  const inOrder =
    extras.mediaUrls && P.openInOrder
      ? inOrderMedia(
          extras.insertMedia ?? noMedia,
          extras.mediaUrls,
          project.style.background,
          P.openInOrder,
          P.warn,
          lastEntries(entries, project.inserts),
        )
      : null;
  const media = inOrder?.preparer ?? extras.insertMedia ?? noMedia;
  const fallbacks: ExportFallback[] = [];
  const fellBack = (kind: ExportFallback["kind"], what: string) => {
    if (!fallbacks.some((f) => f.kind === kind && f.what === what)) fallbacks.push({ kind, what });
  };
  const counts = entries.map((e) => entryFrames(e, fps));
  const total = Math.max(
    1,
    counts.reduce((a, b) => a + b, 0),
  );
  if (counts.every((n) => n === 0)) throw new Error("The edit is shorter than one frame: there is nothing to export.");

  report(0.01, "Mixing audio");
  let mix = await mixAudioLayers(extras.audio ?? [], trimStart, trimEnd - trimStart, P.OfflineAudioContext);
  if (mix && !isIdentityEdit(entries, trimStart, trimEnd)) {
    mix = remapAudioToEdit(mix, entries, trimStart, fps, webAudioBuffer);
  }
  const audioCodec = mix ? await pickAudioCodec(P.AudioEncoder) : null;

  const bitrate = exportBitrate(quality, width, height, fps);
  const candidate = await chooseEncoder(encoderCandidates({ width, height, bitrate, fps }), (c) => Encoder.isConfigSupported(c));
  const seconds = total / fps;
  const estimateBytes = ((bitrate + (mix && audioCodec ? AUDIO_BITS_PER_SEC : 0)) * seconds) / 8;
  const streamed = estimateBytes > (options.memoryLimitBytes ?? DEFAULT_MEMORY_LIMIT_BYTES);
  const mux = makeMuxer(width, height, mix && audioCodec ? audioCodec : null, streamed);

  // The streamed file is opened now and takes pieces as the muxer makes them; it is closed on
  // every path (exportPieces aborts it after a failure, which removes what was written).
  let sending: Promise<void> | null = null;
  if (mux.stream) {
    const stream = mux.stream;
    sending = P.exportPieces(P.sink, path, stream.pieces());
    sending.catch((error: unknown) => stream.fail(error));
  }
  const failStream = async (error: unknown): Promise<never> => {
    if (mux.stream && sending) {
      mux.stream.fail(error);
      await sending.catch(() => {});
      P.warn(`[export] stopped after part of the file was written; the part is removed from ${path}`);
    }
    throw error;
  };

  let source: FrameSource | null = null;
  let webcamSource: FrameSource | null = null;
  let pool: ComposePool | null = null;
  let encoder: VideoEncoderLike | null = null;
  let pass: SharpenPass | null = null;
  let encoderError: unknown = null;
  const webcamEl = extras.webcam?.el ?? null;
  const wasPaused = video.paused;
  try {
    if (mix && audioCodec) {
      report(0.03, "Encoding audio");
      await encodeAudio(P, mix, audioCodec, mux.muxer);
    }

    const surface = P.canvas(width, height);
    if (!surface) throw new Error("Could not create 2D context for export");
    const { canvas, ctx } = surface;
    video.pause();
    webcamEl?.pause();

    const picture = pictureOf(project, options.sourceRect);
    const frameUs = 1_000_000 / fps;
    const seekOptions: SeekOptions = { signal: token.signal };
    const mediaSeek: SeekOptions = { signal: token.signal, timeoutMs: MEDIA_SEEK_TIMEOUT_MS };

    report(0.04, "Opening the recording");
    source = await P.pickFrameSource(video, options.sourceUrl, seekOptions);
    const webcam = extras.webcam && project.style.webcam.enabled ? extras.webcam : null;
    if (webcam?.url && P.openInOrder) {
      webcamSource = await P.openInOrder(webcam.url).catch((error: unknown) => {
        P.warn("[export] the webcam take cannot be decoded in order, seeking instead:", message(error));
        return null;
      });
    }
    let sourceKind = source.kind;
    if (sharpen > 0) pass = P.createSharpenPass(width, height);
    const sharpened = pass !== null;
    const queueLimit = candidate.hardware ? 12 : 8;

    let returned = 0;
    let described = false;
    encoder = new Encoder({
      output: (chunk, meta) => {
        returned++;
        try {
          const sample = annexBToAvc(chunkBytes(chunk));
          let sampleMeta: EncodedVideoChunkMetadata | undefined;
          if (!described) {
            const description = avcDecoderConfig(sample.sps, sample.pps);
            const codec = `avc1.${[...description.subarray(1, 4)].map((b) => b.toString(16).padStart(2, "0")).join("")}`;
            sampleMeta = {
              decoderConfig: { ...meta?.decoderConfig, codec, codedWidth: width, codedHeight: height, description },
            };
            described = true;
          }
          mux.muxer.addVideoChunkRaw(sample.data, chunk.type, chunk.timestamp, chunk.duration ?? frameUs, sampleMeta);
        } catch (error) {
          encoderError ??= error;
        }
      },
      error: (error) => (encoderError ??= error),
    });
    encoder.configure(candidate.config);

    const env: RenderEnv = { ...P.env, media: (file) => media.get(file) };
    const background = { key: project.style.background, blur: project.style.bgBlur || 0, dim: project.style.bgDim || 0 };
    const profile: PhaseSeconds = { decode: 0, compose: 0, capture: 0, encoder: 0 };
    let blurWarned = false;
    let index = 0;
    let webcamDecoded = webcamSource !== null;
    if (P.composePool && P.snapshot)
      pool = P.composePool({ W: width, H: height, project, track, entries, background }, options.composeWorkers);
    let lastReport = -Infinity;
    const timeLeft = new TimeLeft(total);

    const frameAt = async (t: number): Promise<CanvasImageSource> => {
      try {
        return await source!.at(t);
      } catch (error) {
        if (source!.kind !== "decode" || token.cancelled) throw error;
        P.warn("[export] sequential decode failed, seeking instead:", message(error));
        source!.close();
        source = P.seekSource(video, seekOptions);
        sourceKind = source.kind;
        return source.at(t);
      }
    };

    // The webcam take's frame decoded in order; undefined once that fails (the element is seeked).
    const webcamAt = async (local: number): Promise<WebcamFrame | undefined> => {
      if (!webcamSource) return undefined;
      try {
        return { source: await webcamSource.at(local), width: webcamSource.width, height: webcamSource.height };
      } catch (error) {
        if (token.cancelled) throw error;
        P.warn("[export] webcam decode failed, seeking instead:", message(error));
        webcamSource.close();
        webcamSource = null;
        webcamDecoded = false;
        return undefined;
      }
    };

    // Frame `index`, composed (on the page or by a worker) and shown, is encoded.
    const encodeFrame = async (shown: CanvasImageSource): Promise<void> => {
      let t0 = P.now();
      const videoFrame = new P.VideoFrame(shown, { timestamp: Math.round(index * frameUs), duration: Math.round(frameUs) });
      try {
        encoder!.encode(videoFrame, { keyFrame: index % (2 * fps) === 0 });
      } finally {
        videoFrame.close();
      }
      profile.capture += (P.now() - t0) / 1000;

      t0 = P.now();
      await waitForEncoderQueue(encoder!, queueLimit, P.sleep);
      if (mux.stream) await mux.stream.room();
      profile.encoder += (P.now() - t0) / 1000;

      index++;
      const now = P.now();
      timeLeft.frameDone(index, now);
      if (now - lastReport > PROGRESS_EVERY_MS || index === total) {
        lastReport = now;
        const left = timeLeft.seconds();
        report(0.05 + (index / total) * 0.87, left === null ? "Rendering" : `Rendering · ${formatRemaining(left)} left`);
      }
    };
    const noteBlur = (drawn: boolean, t: number) => {
      if (drawn || blurWarned) return;
      blurWarned = true;
      fellBack("blur", `${t.toFixed(2)} s`);
      P.warn(`[export] a privacy blur could not be drawn at ${t.toFixed(2)} s; its region is covered instead`);
    };

    // What frame `at` of entry e shows, its pictures got in order (the decode phase).
    const prepare = async (e: number, k: number, at: number): Promise<Prepared> => {
      const entry = entries[e];
      const t0 = P.now();
      if (entry.kind === "insert") {
        const local = k / fps;
        await media.prepare(entry.insert, local);
        if (!pool) for (const font of await P.loadFonts(sectionFonts(entry.insert))) fellBack("font", font);
        profile.decode += (P.now() - t0) / 1000;
        return { entry: e, t: local, time: at / fps, section: entry.insert };
      }
      const t = entry.start + (k / fps) * entrySpeed(entry);
      const frame = await frameAt(t);
      let webcamFrame: WebcamFrame | undefined;
      if (webcam) {
        const el = webcam.el;
        const local = t - webcam.startVideoSec;
        if (Number.isFinite(el.duration) && local >= 0 && local < el.duration) {
          webcamFrame = await webcamAt(local);
          if (!webcamFrame) {
            if (Math.abs(el.currentTime - local) > 0.5 / fps) await seekQuietly(el, local, mediaSeek);
            webcamFrame = {
              source: el as unknown as CanvasImageSource,
              width: el.videoWidth || 1280,
              height: el.videoHeight || 720,
            };
          }
        }
      }
      for (const s of project.inserts) {
        if (s.mode === "overlay" && s.at <= t && t <= s.at + s.duration) await media.prepare(s, t - s.at);
      }
      await media.prepareFrame?.(t);
      const input: FrameInput = {
        W: width,
        H: height,
        picture: { ...picture, source: frame },
        project,
        track,
        t,
        webcam: webcamFrame,
      };
      const plan = framePlan(input);
      for (const key of plan.images) if (!P.env.image(key)) fellBack("picture", key);
      if (!pool) for (const font of await P.loadFonts(plan.fonts)) fellBack("font", font);
      profile.decode += (P.now() - t0) / 1000;
      return { entry: e, t, time: at / fps, input };
    };

    const composeOnPage = (frame: Prepared): CanvasImageSource => {
      const t0 = P.now();
      if (frame.section) P.drawers.drawSection(ctx, width, height, frame.section, frame.t, background, env, frame.time);
      else noteBlur(P.drawers.composeFrame(ctx, frame.input!, env), frame.t);
      profile.compose += (P.now() - t0) / 1000;
      return pass ? pass.apply(canvas, sharpen) : canvas;
    };

    // Frames handed to the workers and not yet encoded; the oldest is encoded before more go out.
    const inFlight: Prepared[] = [];
    const encodeOldest = async (): Promise<void> => {
      const frame = inFlight.shift()!;
      const t0 = P.now();
      const composed = await pool!.take(index);
      profile.compose += (P.now() - t0) / 1000;
      noteBlur(composed.blurDrawn, frame.t);
      for (const font of composed.missingFonts) fellBack("font", font);
      try {
        await encodeFrame(pass ? pass.apply(composed.bitmap, sharpen) : composed.bitmap);
      } finally {
        composed.bitmap.close();
      }
    };

    let queued = 0;
    for (let e = 0; e < entries.length; e++) {
      for (let k = 0; k < counts[e] && queued < total; k++) {
        if (token.cancelled) throw new Error("cancelled");
        if (encoderError !== null) throw encoderError;
        const frame = await prepare(e, k, queued);
        if (!pool) {
          queued++;
          await encodeFrame(composeOnPage(frame));
          continue;
        }
        const t0 = P.now();
        const job = await composeJob(pool, queued, frame, media, P);
        try {
          pool.submit(job);
        } finally {
          closeJob(job);
        }
        profile.capture += (P.now() - t0) / 1000;
        inFlight.push(frame);
        queued++;
        if (inFlight.length > pool.size * AHEAD_PER_WORKER) await encodeOldest();
      }
      inOrder?.entryDone(e);
    }
    while (inFlight.length > 0) {
      if (token.cancelled) throw new Error("cancelled");
      if (encoderError !== null) throw encoderError;
      await encodeOldest();
    }
    const composeWorkers = pool?.size ?? 0;
    pool?.close();
    pool = null;

    report(0.94, "Finalizing video");
    source.close();
    source = null;
    webcamSource?.close();
    webcamSource = null;
    const flushStart = P.now();
    P.log(
      `[export] ${index} frames rendered in ${((P.now() - started) / 1000).toFixed(1)} s, flushing ${encoder.encodeQueueSize} queued`,
    );
    await encoder.flush();
    encoder.close();
    pass?.dispose();
    pass = null;
    if (encoderError !== null) throw encoderError;
    if (returned !== index) throw new Error(`video encoder returned ${returned} of ${index} frames`);
    mux.muxer.finalize();
    const summary = timingSummary(profile);
    P.log(`[export] flushed + muxed in ${((P.now() - flushStart) / 1000).toFixed(1)} s`);
    P.log(`[export] ${sourceKind} source, ${candidate.note} ${candidate.config.codec}, ${width}×${height}@${fps}: ${summary}`);

    report(0.96, "Writing file");
    let bytes: number;
    if (mux.stream && sending) {
      mux.stream.end();
      await sending;
      bytes = mux.stream.written;
    } else {
      const buffer = mux.target!.buffer;
      bytes = buffer.byteLength;
      await P.exportPieces(P.sink, path, slices(buffer));
    }
    const sources: Record<string, "decode" | "seek"> = { recording: sourceKind, ...inOrder?.sources() };
    if (webcam) sources.webcam = webcamDecoded ? "decode" : "seek";
    const seeked = Object.keys(sources).filter((file) => sources[file] === "seek");
    for (const file of seeked) {
      if (file !== "recording" || options.sourceUrl) fellBack("seek", file);
    }
    if (fallbacks.length > 0) P.log(`[export] done with stand-ins: ${fallbackNote(fallbacks)}`);
    report(1, "Done");
    if (!wasPaused) await video.play().catch(() => {});
    return {
      frames: index,
      seconds: (P.now() - started) / 1000,
      source: sourceKind,
      hardwareEncoder: candidate.hardware,
      encoderNote: candidate.note,
      codec: candidate.config.codec,
      sharpened,
      bytes,
      bitrate,
      profile,
      streamed,
      composeWorkers,
      webcamDecoded,
      sources,
      fallbacks,
    };
  } catch (error) {
    return failStream(error);
  } finally {
    inOrder?.close();
    pool?.close();
    source?.close();
    webcamSource?.close();
    if (encoder && encoder.state !== "closed") encoder.close();
    pass?.dispose();
  }
}
