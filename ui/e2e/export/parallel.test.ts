import { expect, test } from "@playwright/test";
import { buildAndServe, type ServedPage } from "../support/serve";

let served: ServedPage;

test.beforeAll(async () => {
  served = await buildAndServe(`${import.meta.dirname}/parallel`, "index.html");
});
test.afterAll(async () => served?.close());

// Output times of the reference edit: the webcam bubble, the zoom with the privacy blur and its
// loupe, the section card between clips, the 3D camera mid-move (motion blur), the push zoom.
const TIMES = [1, 13, 21.4, 33.5, 42.5];

test("frames composed by three workers are the frames one worker composes, in order", async ({ page }) => {
  test.setTimeout(120_000);
  await page.goto(served.url);
  const r = await page.evaluate((times) => window.compareWorkers(3, times), TIMES);
  expect(r.kinds).toEqual(["video", "video", "insert", "video", "video"]);
  expect(r.differing).toEqual(TIMES.map(() => 0));
  // Each frame is its own, so a frame handed back for another index would be caught.
  for (const n of r.fromPrevious.slice(1)) expect(n).toBeGreaterThan(10_000);
});
