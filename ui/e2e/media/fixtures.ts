// Media made at test time with ffmpeg: short videos whose every frame shows its own index as eight
// large blocks (bit i at column i % 4, row i / 4; light is 1), over noise that makes the files
// large enough for their reads to be counted. Encoded as the recorder encodes: x264 superfast,
// zero latency, a key frame every 2 s, no B-frames.
import { execFile, spawn } from "node:child_process";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const FIXTURE = { width: 320, height: 240, fps: 30, frames: 180 };

function frameBytes(index: number): Uint8Array {
  const { width, height } = FIXTURE;
  const out = new Uint8Array(width * height);
  let state = (index + 1) * 2654435761;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
      const bit = (index >> (Math.floor(x / 80) + 4 * Math.floor(y / 120))) & 1;
      out[y * width + x] = (bit ? 200 : 50) + ((state >>> 24) % 41) - 20;
    }
  }
  return out;
}

function ffmpeg(args: string[], input?: (stdin: NodeJS.WritableStream) => Promise<void>): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn("ffmpeg", ["-hide_banner", "-loglevel", "error", "-y", ...args], {
      stdio: [input ? "pipe" : "ignore", "ignore", "pipe"],
    });
    let errors = "";
    child.stderr!.on("data", (d) => (errors += d));
    child.on("error", reject);
    child.on("exit", (code) => (code === 0 ? resolve() : reject(new Error(`ffmpeg failed (${code}): ${errors}`))));
    if (input) input(child.stdin!).catch(reject);
  });
}

async function writeFrames(stdin: NodeJS.WritableStream): Promise<void> {
  for (let i = 0; i < FIXTURE.frames; i++) {
    if (!stdin.write(frameBytes(i))) await new Promise((r) => stdin.once("drain", r));
  }
  stdin.end();
}

const RECORDER_X264 = [
  ...["-c:v", "libx264", "-preset", "superfast", "-tune", "zerolatency"],
  ...["-g", String(FIXTURE.fps * 2), "-bf", "0", "-b:v", "4M", "-pix_fmt", "yuv420p"],
];

/** The times of the video's key frames, in microseconds, as ffprobe reads them. */
export function keyTimesUs(file: string): Promise<number[]> {
  return new Promise((resolve, reject) =>
    execFile(
      "ffprobe",
      ["-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time,flags", "-of", "csv=p=0", file],
      (error, stdout) => {
        if (error) reject(error);
        else
          resolve(
            stdout
              .trim()
              .split("\n")
              .map((line) => line.split(","))
              .filter(([, flags]) => flags.startsWith("K"))
              .map(([time]) => Math.round(Number(time) * 1e6)),
          );
      },
    ),
  );
}

export interface TopBox {
  type: string;
  start: number;
  end: number;
}

/** The file's top-level boxes. */
export function topBoxes(bytes: Uint8Array): TopBox[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const boxes: TopBox[] = [];
  for (let at = 0; at + 8 <= bytes.length;) {
    let size = view.getUint32(at);
    if (size === 1) size = Number(view.getBigUint64(at + 8));
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    boxes.push({ type, start: at, end: at + size });
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

// The recorder's WAV header: 68 bytes, extensible format, 32-bit float.
export function recorderWav(channels: number, rate: number, samples: Float32Array): Uint8Array {
  const bytes = new Uint8Array(68 + samples.length * 4);
  const view = new DataView(bytes.buffer);
  const text = (at: number, s: string) => [...s].forEach((c, i) => (bytes[at + i] = c.charCodeAt(0)));
  text(0, "RIFF");
  view.setUint32(4, bytes.length - 8, true);
  text(8, "WAVE");
  text(12, "fmt ");
  view.setUint32(16, 40, true);
  view.setUint16(20, 0xfffe, true);
  view.setUint16(22, channels, true);
  view.setUint32(24, rate, true);
  view.setUint32(28, rate * channels * 4, true);
  view.setUint16(32, channels * 4, true);
  view.setUint16(34, 32, true);
  view.setUint16(36, 22, true);
  view.setUint16(38, 32, true);
  view.setUint32(40, (1 << channels) - 1, true);
  bytes.set([0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71], 44);
  text(60, "data");
  view.setUint32(64, samples.length * 4, true);
  samples.forEach((s, i) => view.setFloat32(68 + 4 * i, s, true));
  return bytes;
}

export interface Fixtures {
  dir: string;
  /** Movie header first. */
  fast: string;
  /** Movie header after the media data. */
  tail: string;
  /** As an imported clip may be: B-frames, composed late by their reorder depth and put back by its edit list. */
  bframes: string;
  webm: string;
  /** The indexed frames as the webcam take is recorded: VP8 written live (no cues, no duration). */
  camVp8: string;
  /** The indexed frames as VP9 with cues, a key frame every second. */
  camVp9: string;
  wav: string;
  cleanup(): Promise<void>;
}

export async function makeFixtures(): Promise<Fixtures> {
  const dir = await mkdtemp(join(tmpdir(), "pelko-media-"));
  const raw = [
    "-f",
    "rawvideo",
    "-pix_fmt",
    "gray",
    "-s",
    `${FIXTURE.width}x${FIXTURE.height}`,
    "-r",
    String(FIXTURE.fps),
    "-i",
    "-",
  ];
  const fast = join(dir, "fast.mp4");
  const tail = join(dir, "tail.mp4");
  await ffmpeg([...raw, ...RECORDER_X264, "-movflags", "+faststart", fast], writeFrames);
  await ffmpeg(["-i", fast, "-c", "copy", tail]);
  const bframes = join(dir, "bframes.mp4");
  await ffmpeg(
    [...raw, "-c:v", "libx264", "-preset", "medium", "-bf", "3", "-g", "60", "-b:v", "4M", "-pix_fmt", "yuv420p", bframes],
    writeFrames,
  );
  const webm = join(dir, "clip.webm");
  await ffmpeg(["-f", "lavfi", "-i", "testsrc=size=160x120:rate=30:duration=1", "-c:v", "libvpx", webm]);
  const camVp8 = join(dir, "cam-vp8.webm");
  const camVp9 = join(dir, "cam-vp9.webm");
  // One thread: libvpx's threads spin on a loaded machine.
  const vpx = ["-threads", "1", "-b:v", "1M", "-deadline", "realtime", "-cpu-used", "8", "-pix_fmt", "yuv420p"];
  await ffmpeg([...raw, "-c:v", "libvpx", ...vpx, "-g", String(FIXTURE.fps * 2), "-live", "1", camVp8], writeFrames);
  await ffmpeg([...raw, "-c:v", "libvpx-vp9", ...vpx, "-g", String(FIXTURE.fps), camVp9], writeFrames);
  const rate = 48000;
  const tone = new Float32Array(rate * 2);
  for (let i = 0; i < rate; i++) {
    tone[2 * i] = 0.5 * Math.sin((2 * Math.PI * 440 * i) / rate);
    tone[2 * i + 1] = -0.25;
  }
  const wav = join(dir, "rec-1.mic.wav");
  await writeFile(wav, recorderWav(2, rate, tone));
  const order = (file: string) => readFile(file).then((b) => topBoxes(b).map((box) => box.type));
  if ((await order(fast)).indexOf("moov") > (await order(fast)).indexOf("mdat")) throw new Error("fast.mp4 is not fast start");
  if ((await order(tail)).indexOf("moov") < (await order(tail)).indexOf("mdat"))
    throw new Error("tail.mp4 starts with its header");
  return { dir, fast, tail, bframes, webm, camVp8, camVp9, wav, cleanup: () => rm(dir, { recursive: true, force: true }) };
}
