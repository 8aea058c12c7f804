import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { parseProject } from "../../src/model/project";
import { copyReference, expect, openStudio, test } from "./harness";

async function storedCuts(dir: string, id: string): Promise<number[][] | null> {
  const text = await readFile(join(dir, `${id}.project.json`), "utf8").catch(() => null);
  const project = text === null ? null : parseProject(text);
  return project?.clips.map((c) => [c.start, c.end]) ?? null;
}

test("Space plays and pauses; in the name field it types a space", async ({ studioPage: page, program }) => {
  const meta = await copyReference(program, "rec-1765000000201");
  await openStudio(page, meta);
  await expect(page.locator(".save-ind[data-opened]")).toBeAttached({ timeout: 20_000 });
  const play = page.locator(".play-btn");
  await expect(play).toHaveAttribute("aria-label", "Play");
  await page.keyboard.press("Space");
  await expect(play).toHaveAttribute("aria-label", "Pause");
  await expect(page.locator(".tr-time")).not.toHaveText(/^00:00\.0 /);
  await page.keyboard.press("Space");
  await expect(play).toHaveAttribute("aria-label", "Play");
  const stopped = await page.locator(".tr-time").textContent();
  await page.waitForTimeout(300);
  await expect(page.locator(".tr-time")).toHaveText(stopped!);

  await page.locator(".title-btn").click();
  const field = page.getByPlaceholder("Name this recording");
  await field.fill("");
  await page.keyboard.type("Login flow");
  await expect(field).toHaveValue("Login flow");
  await expect(play).toHaveAttribute("aria-label", "Play");
});

test("Shift + Right moves ten frames; a cut, Ctrl + Z and Ctrl + Shift + Z each reach the file", async ({
  studioPage: page,
  program,
}) => {
  const meta = await copyReference(program, "rec-1765000000202");
  await openStudio(page, meta);
  const dir = program.home.recordings;
  await expect(page.locator(".save-ind[data-opened]")).toBeAttached({ timeout: 20_000 });
  // Opening writes nothing: the first file is the cut's.
  expect(await storedCuts(dir, meta.id)).toBeNull();
  await page.keyboard.press("Shift+ArrowRight");
  await expect(page.locator(".tr-timecode")).toHaveText("00:00:10 30 fps");
  await page.keyboard.press("ArrowLeft");
  await expect(page.locator(".tr-timecode")).toHaveText("00:00:09 30 fps");
  await page.keyboard.press("ArrowRight");

  await page.getByRole("button", { name: "Cut at playhead" }).click();
  const cutAtThird = (c: number[][] | null) =>
    c !== null && c.length === 2 && Math.abs(c[0][1] - 1 / 3) < 1e-6 && c[1][0] === c[0][1] && c[1][1] === 60;
  await expect.poll(async () => cutAtThird(await storedCuts(dir, meta.id)), { timeout: 10_000 }).toBe(true);
  await page.keyboard.press("Control+z");
  await expect.poll(() => storedCuts(dir, meta.id), { timeout: 10_000 }).toEqual([[0, 60]]);
  await page.keyboard.press("Control+Shift+z");
  await expect.poll(async () => cutAtThird(await storedCuts(dir, meta.id)), { timeout: 10_000 }).toBe(true);
});
