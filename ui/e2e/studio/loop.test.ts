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

// A click or a step seeks the element alone, even where the decoder's window is at hand: the
// window's decode would share the page's process with the element's seek. Each frame drawn is
// the frame at the playhead.
test("paused, seeks and steps with the decoder's window at hand draw from the element and equal the frame composed cold", async ({
  page,
  loopPage,
}) => {
  test.setTimeout(120_000);
  await page.goto(loopPage.url);
  await page.waitForFunction(() => window.loop !== undefined);
  await page.evaluate(() => window.loop.start("media/rec-1700000000000.mp4", 640, 360));
  const check = async (label: string, t?: number) => {
    await page.evaluate(() => window.loop.settled());
    const source = await page.evaluate(() => window.loop.source());
    const compared = await page.evaluate(() => window.loop.compare());
    expect(source.from, label).toBe("element");
    expect(source.decodes, label).toBeNull();
    if (t !== undefined) expect(compared.t, label).toBeCloseTo(t, 6);
    expect(compared.worst, label).toBeLessThanOrEqual(2);
  };
  await page.evaluate(() => window.loop.seek(12.25));
  await check("after the jump", 12.25);
  for (const n of [1, 3, -5]) {
    await page.evaluate((n) => window.loop.step(n), n);
    await check(`after a step of ${n}`);
  }
});

// A drag of the playhead draws from the page's own decoder as it goes: each frame shown is the
// frame at its time, the same as the element shows there, composed cold. Both are drawn at their
// own size into a canvas first, so a frame one off (or a stale one) shows and a different scaling
// path does not. The element waits for the drag's end and then seeks once.
test("a drag of the playhead shows frames as it goes, each equal to its time composed cold", async ({ page, loopPage }) => {
  test.setTimeout(180_000);
  await page.goto(loopPage.url);
  await page.waitForFunction(() => window.loop !== undefined);
  await page.evaluate(() => window.loop.start("media/rec-1700000000000.mp4", 640, 360));
  await page.evaluate(() => window.loop.seek(5));
  await page.evaluate(() => window.loop.settled());
  const { during, elementTimes, end } = await page.evaluate(() => window.loop.drag(5, 15, 2000));
  const shown = [...new Set(during.filter((f) => f.from === "window").map((f) => f.t!))];
  expect(shown.length, `frames shown while dragging: ${shown.join(", ")}`).toBeGreaterThanOrEqual(4);
  // It follows the playhead on: the picture ends the drag further on than it began.
  expect(shown.at(-1)!).toBeGreaterThan(shown[0] + 2);
  // Until the window has opened, the element shows where the press was.
  const first = during.findIndex((f) => f.from === "window");
  expect(during.slice(0, first).every((f) => f.t === 5)).toBe(true);
  expect(during.slice(first).every((f) => f.from === "window")).toBe(true);
  expect(elementTimes).toEqual([5]);
  expect(end).toMatchObject({ from: "element" });
  expect(end!.t).toBeCloseTo(15, 6);
  const compared = await page.evaluate(() => window.loop.compareDrag(12));
  expect(compared.length).toBeGreaterThanOrEqual(4);
  for (const c of compared) expect(c.worst, `the frame drawn at ${c.t} s (${c.from})`).toBeLessThanOrEqual(2);
  // After the drag the window holds nothing.
  expect((await page.evaluate(() => window.loop.source())).held).toBe(0);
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
