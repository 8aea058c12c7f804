import { test as base, expect } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { symlinkSync, unlinkSync } from "node:fs";
import { join } from "node:path";
import { buildAndServe, type ServedPage } from "../support/serve";

const bench = join(import.meta.dirname, "..", "..", "..", "bench");

const test = base.extend<object, { loopPage: ServedPage }>({
  loopPage: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      // The first run on a machine also encodes the reference video.
      const folder = execFileSync(join(bench, "reference-recording"), { encoding: "utf8" }).trim();
      const page = await buildAndServe(import.meta.dirname, "loop.html");
      symlinkSync(folder, join(page.outDir, "media"));
      try {
        await use(page);
      } finally {
        unlinkSync(join(page.outDir, "media"));
        await page.close();
      }
    },
    { scope: "worker", timeout: 300_000 },
  ],
});

type Change = "seek" | "restyle" | "resize";

// The loop draws only when the picture would change; what it drew after a change must be what a
// compose of the same inputs from nothing draws.
for (const change of ["seek", "restyle", "resize"] satisfies Change[])
  test(`paused, the frame drawn after a ${change} equals the frame composed cold`, async ({ page, loopPage }) => {
    test.setTimeout(120_000);
    await page.goto(loopPage.url);
    await page.waitForFunction(() => window.loop !== undefined);
    await page.evaluate(() => window.loop.start("media/rec-1700000000000.mp4", 640, 360));
    await page.evaluate(() => window.loop.seek(7.5));
    await page.evaluate(() => window.loop.settled());
    const before = await page.evaluate(() => window.loop.composes());
    await page.evaluate((change) => {
      if (change === "seek") window.loop.seek(12.25);
      else if (change === "restyle") window.loop.restyle({ background: "#204060" });
      else window.loop.resize(800, 450);
    }, change);
    await page.evaluate(() => window.loop.settled());
    const after = await page.evaluate(() => window.loop.composes());
    expect(after).toBeGreaterThan(before);
    const { worst, size, t } = await page.evaluate(() => window.loop.compare());
    expect(size).toBe(change === "resize" ? "800x450" : "640x360");
    expect(t).toBeCloseTo(change === "seek" ? 12.25 : 7.5, 6);
    expect(worst).toBeLessThanOrEqual(2);
  });

// A paused seek draws from the page's own decoder: after a jump to another key frame's run, and
// then steps nearby that the window already holds, each frame drawn is the frame at the playhead,
// the same the element shows there once its own seek lands. Both are drawn at their own size into
// a canvas first, so a frame one off (or a stale one) shows and a different scaling path does not.
test("paused, seeks and steps drawn from the decoder's window equal the frame composed cold", async ({ page, loopPage }) => {
  test.setTimeout(120_000);
  await page.goto(loopPage.url);
  await page.waitForFunction(() => window.loop !== undefined);
  await page.evaluate(() => window.loop.start("media/rec-1700000000000.mp4", 640, 360));
  await page.waitForFunction(() => window.loop.windowOpen());
  await page.evaluate(() => window.loop.seek(7.5));
  await page.evaluate(() => window.loop.settled());
  const check = async (label: string) => {
    await page.evaluate(() => window.loop.settled());
    const source = await page.evaluate(() => window.loop.source());
    const { worst } = await page.evaluate(() => window.loop.compare());
    expect(source.from, label).toBe("window");
    expect(source.held!, label).toBeLessThanOrEqual(source.bound);
    expect(worst, label).toBeLessThanOrEqual(2);
    return source;
  };
  // 12.25 s lies two key frames past 7.5 s: nothing of it is held yet.
  await page.evaluate(() => window.loop.seek(12.25));
  const jumped = await check("after the jump");
  expect((await page.evaluate(() => window.loop.compare())).t).toBeCloseTo(12.25, 6);
  for (const n of [1, 3, -5]) {
    await page.evaluate((n) => window.loop.step(n), n);
    const stepped = await check(`after a step of ${n}`);
    expect(stepped.decodes, `a step of ${n} needs no decode`).toBe(jumped.decodes);
  }
});

test("paused, without the decoder's window, a seek still draws the frame at the time from the element", async ({
  page,
  loopPage,
}) => {
  test.setTimeout(120_000);
  await page.goto(loopPage.url);
  await page.waitForFunction(() => window.loop !== undefined);
  await page.evaluate(() => window.loop.start("media/rec-1700000000000.mp4", 640, 360, false));
  await page.evaluate(() => window.loop.seek(12.25));
  await page.evaluate(() => window.loop.settled());
  expect((await page.evaluate(() => window.loop.source())).from).toBe("element");
  const { worst, t } = await page.evaluate(() => window.loop.compare());
  expect(t).toBeCloseTo(12.25, 6);
  expect(worst).toBeLessThanOrEqual(2);
});
