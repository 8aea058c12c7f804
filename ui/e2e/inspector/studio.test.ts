// The inspector in the editor on `pelko --headless`: choices made in its tabs reach the project file.
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { parseProject, type Project } from "../../src/model/project";
import { copyReference, expect, openStudio, test } from "../studio/harness";

async function stored(dir: string, id: string): Promise<Project | null> {
  const text = await readFile(join(dir, `${id}.project.json`), "utf8").catch(() => null);
  return text === null ? null : parseProject(text);
}

test("a background, a frame look and a zoom chosen in the inspector are saved", async ({ studioPage: page, program }) => {
  const meta = await copyReference(program, "rec-1765000000201");
  const dir = program.home.recordings;
  await openStudio(page, meta);
  // Opening writes nothing; the first save is the first choice below.
  await expect(page.locator(".save-ind[data-opened]")).toBeAttached({ timeout: 20_000 });
  expect(await stored(dir, meta.id)).toBeNull();
  const inspector = page.locator(".inspector");
  await expect(inspector.locator(".insp-title")).toHaveText("Canvas & background");

  const background = inspector.locator(".insp-section", { hasText: "Background" });
  await background.getByRole("button", { name: "Video", exact: true }).click();
  await inspector.getByRole("button", { name: "Mac dark" }).click();
  await expect
    .poll(async () => {
      const s = (await stored(dir, meta.id))?.style;
      return s && [s.background, s.bgBlur, s.frame, s.frameTone];
    })
    .toEqual(["video", 0.5, "mac", "dark"]);

  await page.getByRole("button", { name: "Zoom", exact: true }).click();
  await expect(inspector.locator(".insp-title")).toHaveText("Zoom");
  await inspector.getByTitle("Add zooms").click();
  await expect(inspector.getByRole("button", { name: "Remove zoom" })).toBeVisible();
  await expect.poll(async () => (await stored(dir, meta.id))?.zooms.map((z) => [z.start, z.follow])).toEqual([[0, true]]);
  await page.screenshot({ path: "test-results/inspector/studio-zoom.png" });
});
