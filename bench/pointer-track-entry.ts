// Runs inside the page: a one-hour track at the tracker's densest rate, timed with the page's clock.
import { pointerAt, toPointerTrack } from "../ui/src/render/camera/pointer";
import { smoothPointerTrack } from "../ui/src/render/camera/smoothing";

const HOUR_MS = 3_600_000;
const SAMPLES = 900_000;
const CLICKS = 3_000;
const RUNS = 5;

export interface Figures {
  samples: number;
  smoothedSamples: number;
  convertMs: number[];
  smoothMs: number[];
  randomNs: number;
  playbackNs: number;
  frameMs: number;
}

// A deterministic wandering pointer over a 2560 × 1440 monitor, with clicks spread over the hour.
function hourFile() {
  let state = 2654435769;
  const rand = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
  const samples: [number, number, number, number][] = [];
  let x = 1280;
  let y = 720;
  for (let i = 0; i < SAMPLES; i++) {
    x = Math.min(2559, Math.max(0, x + (rand() - 0.5) * 12));
    y = Math.min(1439, Math.max(0, y + (rand() - 0.5) * 12));
    samples.push([
      Math.floor((i * HOUR_MS) / SAMPLES),
      Math.round(x),
      Math.round(y),
      i % 600 < 20 ? 1 : 0,
    ]);
  }
  const clicks = Array.from({ length: CLICKS }, (_, i) => {
    const s = samples[Math.floor((i * SAMPLES) / CLICKS)];
    return { t: s[0], x: s[1], y: s[2], button: 0 };
  });
  return { file: { samples, clicks, keys: [] }, rand };
}

export function run(): Figures {
  const { file, rand } = hourFile();
  const meta = {
    firstFrameOffsetMs: 120,
    width: 1920,
    height: 1080,
    monitor: { x: 0, y: 0, width: 2560, height: 1440 },
    crop: null,
  };
  const convertMs: number[] = [];
  const smoothMs: number[] = [];
  let track = toPointerTrack(file, meta);
  let smoothed = track;
  for (let r = 0; r < RUNS; r++) {
    let t0 = performance.now();
    track = toPointerTrack(file, meta);
    convertMs.push(performance.now() - t0);
    t0 = performance.now();
    smoothed = smoothPointerTrack(track, 0.9);
    smoothMs.push(performance.now() - t0);
  }

  const duration = smoothed.t[smoothed.t.length - 1];
  const lookups = 1_000_000;
  const times = new Float64Array(lookups);
  for (let i = 0; i < lookups; i++) times[i] = rand() * duration;
  let sink = 0;
  let t0 = performance.now();
  for (let i = 0; i < lookups; i++) sink += pointerAt(smoothed, times[i])!.x;
  const randomNs = ((performance.now() - t0) * 1e6) / lookups;

  // Playback: 60 frames a second, each frame's ~150 lookups around its time (cursor, echoes,
  // comet trail, follow zoom, dodge test).
  const frames = Math.floor(duration * 60);
  const perFrame = 150;
  t0 = performance.now();
  for (let f = 0; f < frames; f++) {
    const ft = f / 60;
    for (let j = 0; j < perFrame; j++)
      sink += pointerAt(smoothed, ft - j * 0.004)!.x;
  }
  const elapsed = performance.now() - t0;
  if (!Number.isFinite(sink))
    throw new Error("lookups gave a non-finite position");
  return {
    samples: track.t.length,
    smoothedSamples: smoothed.t.length,
    convertMs,
    smoothMs,
    randomNs,
    playbackNs: (elapsed * 1e6) / (frames * perFrame),
    frameMs: elapsed / frames,
  };
}
