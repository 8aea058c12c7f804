import { expect, test } from "@playwright/test";
import { makeFixtures, type Fixtures } from "./fixtures";
import { openMediaPage } from "./page";
import { serveMedia, type MediaServer } from "./server";

let fixtures: Fixtures;
let server: MediaServer;
test.beforeAll(async () => {
  fixtures = await makeFixtures();
  server = await serveMedia(fixtures.dir);
});
test.afterAll(async () => {
  await server?.close();
  await fixtures?.cleanup();
});
test.beforeEach(async ({ page }) => openMediaPage(page, server));

test("the recorder's float WAV decodes, and a cleaned copy written as WAV decodes to the same samples", async ({ page }) => {
  const r = await page.evaluate(async (url) => {
    const { cleanUpAudio, encodeWavFloat32 } = window.media;
    const decode = async (bytes: ArrayBuffer) => {
      const context = new AudioContext({ sampleRate: 48000 });
      try {
        return await context.decodeAudioData(bytes);
      } finally {
        await context.close();
      }
    };
    const decoded = await decode(await (await fetch(url)).arrayBuffer());
    const left = decoded.getChannelData(0);
    const right = decoded.getChannelData(1);
    const normalized = cleanUpAudio(decoded, { gate: 0, normalize: true });
    const back = await decode(await encodeWavFloat32(normalized).arrayBuffer());
    let worst = 0;
    for (let c = 0; c < 2; c++) {
      const a = normalized.getChannelData(c);
      const b = back.getChannelData(c);
      for (let i = 0; i < a.length; i++) worst = Math.max(worst, Math.abs(a[i] - b[i]));
    }
    return {
      channels: decoded.numberOfChannels,
      length: decoded.length,
      rate: decoded.sampleRate,
      quarter: left[Math.round(48000 / 440 / 4)],
      right: right[1000],
      peak: Math.max(...normalized.getChannelData(0).subarray(0, 4800).map(Math.abs)),
      backLength: back.length,
      worst,
      type: encodeWavFloat32(normalized).type,
    };
  }, server.url("rec-1.mic.wav"));
  expect([r.channels, r.length, r.rate]).toEqual([2, 48000, 48000]);
  expect(r.quarter).toBeCloseTo(0.5, 2);
  expect(r.right).toBeCloseTo(-0.25, 6);
  // RMS 0.395, peak 0.5: min(0.30, 1.9, 8) — a quieter copy.
  expect(r.peak).toBeCloseTo(0.5 * (0.12 / Math.sqrt((0.5 * 0.5) / 4 + (0.25 * 0.25) / 2)), 2);
  expect(r.backLength).toBe(48000);
  expect(r.worst).toBe(0);
  expect(r.type).toBe("audio/wav");
});

test("a MediaRecorder WebM, which states no duration, is measured by the far seek", async ({ page }) => {
  const r = await page.evaluate(async () => {
    const canvas = document.createElement("canvas");
    canvas.width = 64;
    canvas.height = 48;
    const ctx = canvas.getContext("2d")!;
    const stream = canvas.captureStream(30);
    const recorder = new MediaRecorder(stream, { mimeType: "video/webm" });
    const parts: Blob[] = [];
    recorder.ondataavailable = (e) => parts.push(e.data);
    const stopped = new Promise((resolve) => (recorder.onstop = resolve));
    const started = performance.now();
    recorder.start(100);
    await new Promise<void>((resolve) => {
      const draw = () => {
        ctx.fillStyle = `hsl(${(performance.now() - started) / 5}, 80%, 50%)`;
        ctx.fillRect(0, 0, 64, 48);
        if (performance.now() - started < 1500) requestAnimationFrame(draw);
        else resolve();
      };
      draw();
    });
    recorder.stop();
    await stopped;
    const video = document.createElement("video");
    video.muted = true;
    video.src = URL.createObjectURL(new Blob(parts, { type: "video/webm" }));
    await new Promise((resolve) => (video.onloadedmetadata = resolve));
    const stated = video.duration;
    const measured = await window.media.mediaDuration(video);
    return { stated, measured, time: video.currentTime };
  });
  expect(r.stated).toBe(Infinity);
  expect(r.measured).toBeGreaterThan(1.2);
  expect(r.measured).toBeLessThan(1.8);
});
