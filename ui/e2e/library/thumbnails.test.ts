import { expect, test } from "@playwright/test";
import { spawn } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import { serveMedia, type MediaServer } from "../media/server";
import type * as Entry from "./entry";

declare global {
  interface Window {
    library: typeof Entry;
  }
}

function ffmpeg(args: string[]): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn("ffmpeg", ["-hide_banner", "-loglevel", "error", "-y", ...args], { stdio: "ignore" });
    child.on("error", reject);
    child.on("exit", (code) => (code === 0 ? resolve() : reject(new Error(`ffmpeg exited with ${code}`))));
  });
}

let dir: string;
let server: MediaServer;
let script: string;

test.beforeAll(async () => {
  dir = await mkdtemp(join(tmpdir(), "pelko-thumbs-"));
  // Red for the first quarter second, blue after it: the picture shows where the grab seeked.
  await ffmpeg([
    ...["-f", "lavfi", "-i", "color=c=red:s=640x360:r=30:d=2"],
    ...["-vf", "drawbox=enable='gte(t,0.25)':x=0:y=0:w=iw:h=ih:color=blue:t=fill"],
    ...["-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart", join(dir, "take.mp4")],
  ]);
  const noise = new Uint8Array(64 * 1024).map((_, i) => (i * 2654435761) >>> 24);
  await writeFile(join(dir, "broken.mp4"), noise);
  server = await serveMedia(dir);
  script = await bundleModule(join(import.meta.dirname, "entry.ts"), "library");
});
test.afterAll(async () => {
  await server?.close();
  if (dir) await rm(dir, { recursive: true, force: true });
});
test.beforeEach(async ({ page }) => {
  await page.goto(`${server.origin}/`);
  await page.addScriptTag({ content: script });
});

test("a 2 s recording gives a JPEG 480 pixels wide of the frame at 0.3 s", async ({ page }) => {
  const picture = await page.evaluate(async (url) => {
    const data = await window.library.grabThumbnail(url);
    return { type: data.slice(0, 23), ...(await window.library.pictureOf(data)) };
  }, server.url("take.mp4"));
  expect(picture.type).toBe("data:image/jpeg;base64,");
  expect([picture.width, picture.height]).toEqual([480, 270]);
  const [r, g, b] = picture.centre;
  expect(b).toBeGreaterThan(200);
  expect(Math.max(r, g)).toBeLessThan(60);
});

test.describe("what cannot be decoded", () => {
  for (const file of ["broken.mp4", "missing.mp4"]) {
    test(`${file} fails with "could not decode"`, async ({ page }) => {
      const error = await page.evaluate(
        (url) => window.library.grabThumbnail(url).then(() => "made a picture", String),
        server.url(file),
      );
      expect(error).toBe("could not decode");
    });
  }
});

test("the video element lets go of its source when the grab ends", async ({ page }) => {
  const sources = await page.evaluate(async (url) => {
    const made: HTMLVideoElement[] = [];
    const create = document.createElement.bind(document);
    document.createElement = ((tag: string) => {
      const element = create(tag);
      if (tag === "video") made.push(element as HTMLVideoElement);
      return element;
    }) as typeof document.createElement;
    await window.library.grabThumbnail(url);
    await window.library.grabThumbnail(url.replace("take.mp4", "broken.mp4")).catch(() => undefined);
    return made.map((v) => v.getAttribute("src"));
  }, server.url("take.mp4"));
  expect(sources).toEqual([null, null]);
});
