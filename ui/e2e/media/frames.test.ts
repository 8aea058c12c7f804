import { expect, test } from "@playwright/test";
import { readFile } from "node:fs/promises";
import { FIXTURE, keyTimesUs, makeFixtures, topBoxes, type Fixtures } from "./fixtures";
import { openMediaPage } from "./page";
import { serveMedia, type MediaServer } from "./server";
import type * as Entry from "./entry";

declare global {
  interface Window {
    media: typeof Entry;
  }
}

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

const boxes = async (file: string) => topBoxes(await readFile(file));

test("a header after the media data is probed in two reads after the head, the second where the parser asks", async ({
  page,
}) => {
  const moov = (await boxes(fixtures.tail)).find((b) => b.type === "moov")!;
  const requests = await page.evaluate(async (url) => {
    const probe = window.media.probe();
    const source = await window.media.openMp4(url, probe.platform);
    source.close();
    return probe.requests.map(({ range, status }) => ({ range, status }));
  }, server.url("tail.mp4"));
  expect(requests).toEqual([
    { range: "bytes=0-11", status: 206 },
    { range: null, status: 200 },
    { range: `bytes=${moov.start}-`, status: 206 },
  ]);
});

test("a fast-start file is probed from the header and one chunk, not the whole take", async ({ page }) => {
  const moov = (await boxes(fixtures.fast)).find((b) => b.type === "moov")!;
  const { requests, width, height, duration, frameDur } = await page.evaluate(async (url) => {
    const probe = window.media.probe();
    const source = await window.media.openMp4(url, probe.platform);
    source.close();
    const { width, height, duration, frameDur } = source;
    return { requests: probe.requests, width, height, duration, frameDur };
  }, server.url("fast.mp4"));
  expect([width, height]).toEqual([FIXTURE.width, FIXTURE.height]);
  expect(duration).toBeCloseTo(FIXTURE.frames / FIXTURE.fps, 3);
  expect(frameDur).toBeCloseTo(1 / FIXTURE.fps, 5);
  expect(requests).toHaveLength(2);
  const pulled = requests[1].chunks;
  const all = pulled.reduce((a, b) => a + b, 0);
  // The chunk that completed the header was the last one read.
  expect(all - pulled[pulled.length - 1]).toBeLessThan(moov.end);
  expect(all).toBeGreaterThanOrEqual(moov.end);
});

test("frames in order: the same time twice, the next frame, a jump ahead, the ends, and a step back", async ({ page }) => {
  const r = await page.evaluate(async (url) => {
    const { probe: makeProbe, openMp4, frameIndex, framesAlive } = window.media;
    const probe = makeProbe();
    const source = await openMp4(url, probe.platform);
    const fd = source.frameDur;
    const steps: Record<string, unknown> = {};
    let most = 0;
    const ask = async (t: number) => {
      const image = await source.at(t);
      most = Math.max(most, framesAlive());
      return { image, index: frameIndex(image), decoded: probe.decoded.length, requests: probe.requests.length };
    };
    const first = await ask(0);
    const again = await ask(0.5 * fd);
    steps.first = first.index;
    steps.again = { index: again.index, same: again.image === first.image, decodedMore: again.decoded - first.decoded };
    steps.next = (await ask(fd)).index;
    // Walking on within 2.5 s reads no more and never restarts.
    const walk: number[] = [];
    for (let i = 2; i < 60; i++) walk.push((await ask(i * fd + 0.001)).index);
    steps.walk = walk;
    steps.walkRequests = probe.requests.length;
    // 3 s ahead restarts at the key frame before that time.
    const before = probe.decoded.length;
    steps.ahead = (await ask(59 * fd + 3)).index;
    steps.restartedAt = probe.decoded[before];
    steps.last = (await ask(1000)).index;
    steps.backToStart = (await ask(-1)).index;
    steps.most = most;
    source.close();
    steps.aliveAfterClose = framesAlive();
    return steps;
  }, server.url("fast.mp4"));
  expect(r.first).toBe(0);
  expect(r.again).toEqual({ index: 0, same: true, decodedMore: 0 });
  expect(r.next).toBe(1);
  expect(r.walk).toEqual(Array.from({ length: 58 }, (_, i) => i + 2));
  expect(r.walkRequests).toBe(3);
  expect(r.ahead).toBe(59 + 90);
  const lastKeyBefore = (await keyTimesUs(fixtures.fast)).filter((us) => us <= ((59 + 90) / FIXTURE.fps) * 1e6 + 1).pop();
  expect(r.restartedAt).toEqual({ type: "key", timestamp: lastKeyBefore });
  expect(r.last).toBe(FIXTURE.frames - 1);
  expect(r.backToStart).toBe(0);
  // At most 7 frames wait besides the one handed out.
  expect(r.most).toBeLessThanOrEqual(8);
  expect(r.aliveAfterClose).toBe(0);
});

for (const decoder of ["holding", "holding-dequeue"] as const) {
  test(`a decoder that holds 8 frames until it gets more input still gives every frame (${decoder === "holding" ? "no dequeue event" : "with dequeue events"})`, async ({
    page,
  }) => {
    const indices = await page.evaluate(
      async ({ url, decoder, frames }) => {
        const probe = window.media.probe(decoder);
        const source = await window.media.openMp4(url, probe.platform);
        const seen: number[] = [];
        for (let i = 0; i < frames; i++) seen.push(window.media.frameIndex(await source.at(i * source.frameDur + 0.001)));
        // Past the end: the last frame, which the decoder gave only on its flush.
        seen.push(window.media.frameIndex(await source.at(1000)));
        source.close();
        return seen;
      },
      { url: server.url("fast.mp4"), decoder, frames: FIXTURE.frames },
    );
    expect(indices).toEqual([...Array.from({ length: FIXTURE.frames }, (_, i) => i), FIXTURE.frames - 1]);
  });
}

test.describe("sources that cannot be decoded in order", () => {
  test.beforeEach(({ page }) => {
    page.on("console", () => {});
  });

  test.describe.configure({ timeout: 30_000 });

  const cases = [
    ["a WebM file", () => server.url("clip.webm"), "not an MP4 file"],
    [
      "a server that answers ranges with the whole file",
      () => server.url("fast.mp4", "none"),
      "the media source does not support range requests",
    ],
    ["a missing file", () => server.url("missing.mp4"), "could not read"],
  ] as const;
  for (const [name, url, message] of cases) {
    test(`${name}: refused on open, and the export seeks instead`, async ({ page }) => {
      const logs: string[] = [];
      page.on("console", (m) => logs.push(m.text()));
      const r = await page.evaluate(async (url) => {
        const probe = window.media.probe();
        const opened = await window.media.openMp4(url, probe.platform).then(
          () => "opened",
          (e: Error) => e.message,
        );
        const video = document.createElement("video");
        const picked = await window.media.pickFrameSource(video, url, probe.platform);
        const bytes = probe.requests.map((q) => q.chunks.reduce((a, b) => a + b, 0));
        return { opened, kind: picked.kind, bytes };
      }, url());
      expect(r.opened).toContain(message);
      expect(r.kind).toBe("seek");
      expect(logs).toContainEqual(expect.stringContaining(`[export] sequential decode unavailable, seeking instead: ${message}`));
      // The head check reads nothing past its 12 bytes.
      expect(Math.max(...r.bytes)).toBeLessThanOrEqual(12);
    });
  }

  test("a server that honours one range only: reading on fails with the range error, never with wrong samples", async ({
    page,
  }) => {
    const r = await page.evaluate(
      async (url) => {
        const probe = window.media.probe();
        const source = await window.media.openMp4(url, probe.platform);
        const message = await source.at(0).then(
          () => "a frame",
          (e: Error) => e.message,
        );
        source.close();
        return { message, statuses: probe.requests.map((q) => q.status) };
      },
      server.url("fast.mp4", "once"),
    );
    expect(r.message).toBe("the media source does not support range requests");
    expect(r.statuses).toEqual([206, 200, 200]);
  });
});

test("a clip with B-frames gives each frame at its presented time, as a seek of the element shows it", async ({ page }) => {
  const r = await page.evaluate(
    async ({ url, fps }) => {
      const { openMp4, frameIndex, loadedVideo, seekVideo } = window.media;
      const source = await openMp4(url);
      const video = await loadedVideo(url);
      const got: number[] = [];
      const seeks: { decoded: number; seek: number }[] = [];
      for (let i = 0; i < 45; i++) {
        const t = (i + 0.5) / fps;
        got.push(frameIndex(await source.at(t)));
        if (i % 11 === 3) {
          // Read once the element presents the frame (or after 1 s, when it was there already).
          const presented = new Promise((resolve) => {
            video.requestVideoFrameCallback(resolve);
            setTimeout(resolve, 1000);
          });
          await seekVideo(video, t);
          await presented;
          seeks.push({ decoded: got.at(-1)!, seek: frameIndex(video) });
        }
      }
      // A jump restarts at a key frame on the media's own clock.
      const ahead = frameIndex(await source.at(150.5 / fps));
      source.close();
      return { got, seeks, ahead };
    },
    { url: server.url("bframes.mp4"), fps: FIXTURE.fps },
  );
  expect(r.got).toEqual(Array.from({ length: 45 }, (_, i) => i));
  for (const s of r.seeks) expect(s.seek).toBe(s.decoded);
  expect(r.ahead).toBe(150);
});

test.describe("the webcam take decoded in order", () => {
  for (const [name, file] of [
    ["VP8 written live, without cues", "camVp8"],
    ["VP9 with cues", "camVp9"],
  ] as const) {
    test(`${name}: every frame in order, a jump, the end and a step back, each as a seek shows it`, async ({ page }) => {
      const r = await page.evaluate(
        async ({ url, fps }) => {
          const { probe: makeProbe, openWebm, frameIndex, framesAlive, loadedVideo, meanDifference, seekVideo } = window.media;
          const probe = makeProbe();
          const source = await openWebm(url, probe.platform);
          const video = await loadedVideo(url);
          const asked: number[] = [];
          for (let i = 0; i < 75; i++) asked.push(i / fps + 0.001);
          asked.push(5.5 + 0.001, 1000, 0.2);
          const got: number[] = [];
          const seeks: { time: number; decoded: number; seek: number; difference: number }[] = [];
          let most = 0;
          let walked: number[] = [];
          for (const [n, t] of asked.entries()) {
            if (n === 75) walked = probe.decoded.map((d) => d.timestamp);
            const frame = await source.at(t);
            most = Math.max(most, framesAlive());
            got.push(frameIndex(frame));
            if (n % 12 === 5 || n >= 75) {
              // The element seeks to the middle of the same frame and is read once that frame is
              // presented (or after 1 s, when the element was there already).
              const presented = new Promise((resolve) => {
                video.requestVideoFrameCallback(resolve);
                setTimeout(resolve, 1000);
              });
              await seekVideo(video, frame.timestamp / 1e6 + 0.5 / fps);
              await presented;
              seeks.push({ time: t, decoded: got.at(-1)!, seek: frameIndex(video), difference: meanDifference(frame, video) });
            }
          }
          source.close();
          return { size: [source.width, source.height], got, seeks, most, walked, alive: framesAlive() };
        },
        { url: server.url(`cam-${file === "camVp8" ? "vp8" : "vp9"}.webm`), fps: FIXTURE.fps },
      );
      expect(r.size).toEqual([FIXTURE.width, FIXTURE.height]);
      expect(r.got).toEqual([...Array.from({ length: 75 }, (_, i) => i), 165, FIXTURE.frames - 1, 6]);
      for (const s of r.seeks) {
        expect(s.seek, `frame at ${s.time} s`).toBe(s.decoded);
        expect(s.difference, `frame at ${s.time} s`).toBeLessThan(1.5);
      }
      // Walking on decodes each frame once, a few frames ahead at most.
      expect(new Set(r.walked).size).toBe(r.walked.length);
      expect(r.walked.length).toBeGreaterThanOrEqual(75);
      expect(r.walked.length).toBeLessThanOrEqual(75 + 4 + 7);
      expect(r.most).toBeLessThanOrEqual(8);
      expect(r.alive).toBe(0);
    });
  }
});
