import { expect, test } from "@playwright/test";
import pixelmatch from "pixelmatch";
import { buildAndServe, type ServedPage } from "../support/serve";

let served: ServedPage;

test.beforeAll(async () => {
  served = await buildAndServe(`${import.meta.dirname}/kept`, "index.html");
});
test.afterAll(async () => served?.close());

// Output times of the reference edit: the webcam bubble, the zoom with the privacy blur and its
// loupe, the section card (here showing a clip), the 3D camera mid-move, the push zoom.
const TIMES = [1, 13, 21.4, 33.5, 42.5];
const [W, H] = [1280, 720];

test("frames composed from kept canvases, on the page and by the workers, are the frames drawn straight from the decoded frames", async ({
  page,
}) => {
  test.setTimeout(180_000);
  await page.goto(served.url);
  const r = await page.evaluate((times) => window.composeKept(times), TIMES);
  expect(r.kinds).toEqual(["video", "video", "insert", "video", "video"]);
  const rgba = (b64: string) => new Uint8Array(Buffer.from(b64, "base64"));
  // The drawer tests' tolerance: at most 0.1 % of the pixels past pixelmatch's 0.1.
  const differing = (a: string, b: string) => pixelmatch(rgba(a), rgba(b), null, W, H, { threshold: 0.1 });
  const most = W * H * 0.001;
  for (const [i, time] of TIMES.entries()) {
    for (const how of ["copy", "draw"] as const)
      expect(differing(r.direct[i], r.page[how][i]), `page, ${how}, at ${time} s`).toBeLessThanOrEqual(most);
    for (const j of [i, i + TIMES.length])
      expect(differing(r.direct[i], r.workers[j]), `workers, frame ${j} at ${time} s`).toBeLessThanOrEqual(most);
  }
  // Each frame shows its own pictures: one handed the wrong frame would differ from its neighbour.
  for (let i = 1; i < TIMES.length; i++) expect(differing(r.direct[i], r.direct[i - 1])).toBeGreaterThan(10_000);
});
