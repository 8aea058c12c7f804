import { expect, test } from "@playwright/test";
import { buildAndServe, type ServedPage } from "../support/serve";
import type { Shot } from "./same-frames/entry";

let served: ServedPage;

test.beforeAll(async () => {
  served = await buildAndServe(`${import.meta.dirname}/same-frames`, "index.html");
});
test.afterAll(async () => served?.close());

// The reference edit where it is hardest to draw alike: the section card, the 3D camera mid-move,
// the zoom's ramp with its motion blur, the privacy blur under the loupe, both text overlays.
const SHOTS: Shot[] = [
  { what: "the section card", t: 0.5, section: true },
  { what: "the 3D camera", t: 35 },
  { what: "the motion blur of the zoom's ramp", t: 4.3 },
  { what: "the privacy blur", t: 13 },
  { what: "the text overlays", t: 54 },
];

test("the reference edit's frames are the same composed on the page, on a worker and in the export engine's path", async ({
  page,
}) => {
  test.setTimeout(240_000);
  await page.goto(served.url);
  const r = await page.evaluate((shots) => window.exportThreeWays(shots), SHOTS);
  const said = JSON.stringify(r.notes);
  // One canvas kind, one set of inputs: every way gives the same frame, bit for bit.
  const exact = SHOTS.map(() => ({ maxDiff: 0, pixels: 0 }));
  expect(r.pageWorker, `the page against a worker; ${said}`).toEqual(exact);
  expect(r.workerEngine, `a worker against the engine; ${said}`).toEqual(exact);
  expect(r.pageEngine, `the page against the engine; ${said}`).toEqual(exact);
  // Each frame is its own, so frames handed back for another shot would be caught.
  for (const n of r.fromPrevious.slice(1)) expect(n).toBeGreaterThan(10_000);
  expect(r.notes.engine).toContain("export engine");
});

test("sharpened, the frames composed on the page and on a worker are the same within a level", async ({ page }) => {
  test.setTimeout(240_000);
  await page.goto(served.url);
  const r = await page.evaluate((shots) => window.exportSharpened(shots, 0.35), SHOTS);
  const said = JSON.stringify(r);
  expect(r.notes.page, said).toContain("· sharpened ·");
  expect(r.notes.worker, said).toContain("· sharpened ·");
  SHOTS.forEach((shot, i) => {
    // The worker's kernel and the page's shader round a half alike but for a few pixels.
    expect(r.pageWorker[i].maxDiff, `${shot.what}: ${said}`).toBeLessThanOrEqual(1);
    expect(r.pageWorker[i].pixels, `${shot.what}: ${said}`).toBeLessThan(960 * 540 * 0.01);
    expect(r.pageUnsharpened[i].pixels, `${shot.what}: ${said}`).toBeGreaterThan(10_000);
  });
});
