import { expect, test, type Page } from "@playwright/test";
import { spawnSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build } from "vite";
import { COUNT, DIR, recordings, standInProgram, stopProgram, type Program } from "./program";

const ui = join(import.meta.dirname, "..", "..");
let work: string;
let program: Program;
const list = recordings(Date.now());

test.beforeAll(async () => {
  test.setTimeout(120_000);
  work = await mkdtemp(join(tmpdir(), "pelko-library-"));
  const video = join(work, "take.mp4");
  const made = spawnSync("ffmpeg", [
    ...["-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=30:duration=2"],
    ...["-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart", video],
  ]);
  if (made.status !== 0) throw new Error(`ffmpeg failed: ${made.stderr}`);
  await build({
    configFile: join(ui, "vite.config.ts"),
    root: ui,
    logLevel: "warn",
    build: { outDir: join(work, "dist"), emptyOutDir: true },
  });
  program = await standInProgram(join(work, "dist"), video, list);
});
test.afterAll(async () => {
  if (program) await stopProgram(program);
  if (work) await rm(work, { recursive: true, force: true });
});

async function openMain(page: Page, cache: Record<string, string> = {}) {
  program.assets.length = 0;
  await page.route("https://**/*", (route) => route.abort());
  await page.addInitScript(
    ({ origin, cache }) => {
      (window as unknown as { __PELKO_RUNTIME__: unknown }).__PELKO_RUNTIME__ = Object.freeze({ label: "main", origin });
      if (!sessionStorage.getItem("seeded")) {
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem("pelko.thumbs.v1", JSON.stringify(cache));
      }
    },
    { origin: program.origin, cache },
  );
  await page.goto(`${program.origin}/index.html`);
  await expect(page.locator(".rec-grid .rec-tile")).toHaveCount(COUNT);
}

const asked = () => new Set(program.assets);
const fileOf = (i: number) => `${DIR}/${list[i].videoFile}`;

test("only the tiles in view make their pictures; scrolling brings the others", async ({ page }) => {
  await openMain(page);
  const pictures = page.locator(".rec-thumb-img");
  await expect.poll(() => pictures.count(), { timeout: 20_000 }).toBeGreaterThanOrEqual(8);
  const inView = await page.evaluate(() => {
    const height = window.innerHeight;
    return [...document.querySelectorAll(".rec-grid .rec-tile")].filter((t) => t.getBoundingClientRect().top < height).length;
  });
  await expect.poll(() => pictures.count(), { timeout: 20_000 }).toBe(inView);
  expect(asked().size).toBe(inView);
  expect([...asked()]).toContain(fileOf(0));
  expect([...asked()]).not.toContain(fileOf(COUNT - 1));

  await page.locator(".lib-body").evaluate((body) => body.scrollTo(0, body.scrollHeight));
  await expect.poll(() => [...asked()].includes(fileOf(COUNT - 1)), { timeout: 20_000 }).toBe(true);
  expect(asked().size).toBeLessThan(3 * inView);
  const stored = await page.evaluate(() => Object.keys(JSON.parse(localStorage.getItem("pelko.thumbs.v1") ?? "{}")));
  expect(stored).toContain(list[0].id);
});

test("cached pictures show at once and nothing is decoded for them", async ({ page }) => {
  const picture = "data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=";
  await openMain(page, Object.fromEntries(list.slice(0, 200).map((e) => [e.id, picture])));
  const first = page.locator(".rec-grid .rec-tile").first();
  await expect(first.locator("img")).toHaveAttribute("src", picture);
  await page.waitForTimeout(500);
  expect(asked().size).toBe(0);
  await expect(page.locator(".lib-summary")).toContainText(`${COUNT} recordings · `);
});
