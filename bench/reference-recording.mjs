// The reference recording's sound, pointer track, metadata and webcam timing, in the files the
// recorder and the launcher write. Deterministic: fixed seeds, fixed times.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

const [folder, id] = process.argv.slice(2);
const STARTED_AT_MS = 1_700_000_000_000;
const FIRST_FRAME_OFFSET_MS = 40;
const DURATION_S = 60;
const RATE = 48_000;

let seed = 2654435769;
const random = () => {
  seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
  return seed / 2 ** 32;
};

// The recorder's WAV: 68-byte extensible header, 32-bit float, interleaved.
function wav(channels, samples) {
  const bytes = Buffer.alloc(68 + samples.length * 4);
  bytes.write("RIFF", 0, "latin1");
  bytes.writeUInt32LE(bytes.length - 8, 4);
  bytes.write("WAVEfmt ", 8, "latin1");
  bytes.writeUInt32LE(40, 16);
  bytes.writeUInt16LE(0xfffe, 20);
  bytes.writeUInt16LE(channels, 22);
  bytes.writeUInt32LE(RATE, 24);
  bytes.writeUInt32LE(RATE * channels * 4, 28);
  bytes.writeUInt16LE(channels * 4, 32);
  bytes.writeUInt16LE(32, 34);
  bytes.writeUInt16LE(22, 36);
  bytes.writeUInt16LE(32, 38);
  bytes.writeUInt32LE((1 << channels) - 1, 40);
  Buffer.from([
    0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71,
  ]).copy(bytes, 44);
  bytes.write("data", 60, "latin1");
  bytes.writeUInt32LE(samples.length * 4, 64);
  for (let i = 0; i < samples.length; i++)
    bytes.writeFloatLE(samples[i], 68 + 4 * i);
  return bytes;
}

// Microphone: low hiss throughout, "speech" as 220 Hz bursts of 0.4 to 1.6 s with pauses between.
const micFrames = (DURATION_S - 0.08) * RATE;
const mic = new Float32Array(micFrames * 2);
let burstEnd = 0;
let burstOn = false;
for (let i = 0; i < micFrames; i++) {
  if (i >= burstEnd) {
    burstOn = !burstOn;
    burstEnd =
      i +
      Math.round(
        (burstOn ? 0.4 + random() * 1.2 : 0.2 + random() * 0.8) * RATE,
      );
  }
  const hiss = (random() - 0.5) * 0.006;
  const voice = burstOn
    ? 0.3 *
      Math.sin((2 * Math.PI * 220 * i) / RATE) *
      Math.sin((Math.PI * 3 * i) / RATE) ** 2
    : 0;
  mic[2 * i] = mic[2 * i + 1] = hiss + voice;
}
writeFileSync(join(folder, `${id}.mic.wav`), wav(2, mic));

// System sound: a soft A-major chord, the whole take.
const sysFrames = (DURATION_S - 0.02) * RATE;
const sys = new Float32Array(sysFrames * 2);
for (let i = 0; i < sysFrames; i++) {
  const t = i / RATE;
  const v =
    0.08 *
    (Math.sin(2 * Math.PI * 440 * t) +
      Math.sin(2 * Math.PI * 554.37 * t) +
      Math.sin(2 * Math.PI * 659.25 * t));
  sys[2 * i] = v;
  sys[2 * i + 1] = 0.8 * v;
}
writeFileSync(join(folder, `${id}.sys.wav`), wav(2, sys));

// Pointer: a slow figure of eight over the screen with a pause in the middle, a sample every 8 ms;
// clicks every 4 s; typing "HELLO WORLD", Enter and a Ctrl+S chord at 20 s and 41 s.
const samples = [];
const clicks = [];
const keys = [];
for (let t = 0; t <= DURATION_S * 1000; t += 8) {
  const s = t / 1000;
  const still = s > 28 && s < 32;
  const u = still ? 28 : s;
  const x = Math.round(960 + 700 * Math.sin(u * 0.31));
  const y = Math.round(540 + 380 * Math.sin(u * 0.62));
  const pressed = !still && Math.floor(t / 4000) > 0 && t % 4000 < 80;
  samples.push([t, x, y, pressed ? 1 : 0]);
  if (!still && t % 4000 === 0 && t > 0)
    clicks.push({ t, x, y, button: t % 12000 === 0 ? 1 : 0 });
}
for (const start of [20_000, 41_000]) {
  let t = start;
  for (const key of "HELLO WORLD")
    keys.push({ t: (t += 140), mods: 0, key: key === " " ? "Space" : key });
  keys.push({ t: (t += 200), mods: 0, key: "Enter" });
  keys.push({ t: (t += 400), mods: 1, key: "Ctrl" });
  keys.push({ t: (t += 60), mods: 1, key: "S" });
}
writeFileSync(
  join(folder, `${id}.mouse.json`),
  JSON.stringify({ samples, clicks, keys }),
);

// The metadata as the recorder writes it: its field order, two-space indents, floats with a decimal.
const meta = `{
  "id": "${id}",
  "videoFile": "${id}.mp4",
  "width": 1920,
  "height": 1080,
  "fps": 30,
  "monitor": {
    "x": 0,
    "y": 0,
    "width": 1920,
    "height": 1080
  },
  "captureKind": "monitor",
  "crop": null,
  "mic": {
    "file": "${id}.mic.wav",
    "offsetMs": 120.0
  },
  "systemAudio": {
    "file": "${id}.sys.wav",
    "offsetMs": 60.0
  },
  "pauses": [],
  "startedAtMs": ${STARTED_AT_MS},
  "durationMs": ${DURATION_S * 1000 + FIRST_FRAME_OFFSET_MS},
  "firstFrameOffsetMs": ${FIRST_FRAME_OFFSET_MS.toFixed(1)}
}`;
writeFileSync(join(folder, `${id}.meta.json`), meta);
writeFileSync(
  join(folder, `${id}.webcam.json`),
  JSON.stringify({ startEpochMs: STARTED_AT_MS + 250 }),
);
