import { readFile, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { parseProject, type Project } from "../../src/model/project";
import { referenceProject } from "../../src/testing/reference";
import { copyReference, expect, openStudio, test } from "./harness";

const projectFile = (dir: string, id: string) => join(dir, `${id}.project.json`);

async function storedProject(dir: string, id: string): Promise<Project | null> {
  const text = await readFile(projectFile(dir, id), "utf8").catch(() => null);
  return text === null ? null : parseProject(text);
}

const cuts = (p: Project | null) => p?.clips.map((c) => [c.start, c.end]) ?? null;

// Past the undo step's and the save's delays (350 and 800 ms), with room for a slow machine.
const PAST_DELAYS_MS = 2_500;

test("opening a take writes nothing; frame steps, a cut, undo and redo reach the file", async ({ studioPage: page, program }) => {
  const meta = await copyReference(program, "rec-1765000000101");
  await openStudio(page, meta);
  const dir = program.home.recordings;
  await expect(page.locator(".save-ind[data-opened]")).toBeAttached({ timeout: 20_000 });
  await page.waitForTimeout(PAST_DELAYS_MS);
  expect(await storedProject(dir, meta.id)).toBeNull();
  await expect(page.getByRole("button", { name: "Undo" })).toBeDisabled();
  await expect(page.locator(".save-ind")).toHaveText("");

  const next = page.getByRole("button", { name: "Next frame" });
  for (let i = 0; i < 10; i++) await next.click();
  await expect(page.locator(".tr-time")).toHaveText("00:00.3 / 01:00.0");
  await expect(page.locator(".tr-timecode")).toHaveText("00:00:10 30 fps");
  await page.getByRole("button", { name: "Cut at playhead" }).click();
  const cutAtThird = (p: Project | null) => {
    const c = cuts(p);
    return c !== null && c.length === 2 && Math.abs(c[0][1] - 1 / 3) < 1e-6 && c[1][0] === c[0][1] && c[1][1] === 60;
  };
  await expect.poll(async () => cutAtThird(await storedProject(dir, meta.id)), { timeout: 10_000 }).toBe(true);

  await expect(page.getByRole("button", { name: "Undo" })).toBeEnabled();
  await page.getByRole("button", { name: "Undo" }).click();
  await expect.poll(async () => cuts(await storedProject(dir, meta.id)), { timeout: 10_000 }).toEqual([[0, 60]]);
  await page.getByRole("button", { name: "Redo" }).click();
  await expect.poll(async () => cutAtThird(await storedProject(dir, meta.id)), { timeout: 10_000 }).toBe(true);
});

test("a saved project opens as it was: no undo step, the file untouched", async ({ studioPage: page, program }) => {
  const stored = JSON.stringify(referenceProject());
  const meta = await copyReference(program, "rec-1765000000102", stored);
  const dir = program.home.recordings;
  const before = await stat(projectFile(dir, meta.id));
  await openStudio(page, meta);
  await expect(page.locator(".save-ind[data-opened]")).toBeAttached({ timeout: 20_000 });
  await page.waitForTimeout(PAST_DELAYS_MS);
  await expect(page.getByRole("button", { name: "Undo" })).toBeDisabled();
  const after = await stat(projectFile(dir, meta.id));
  expect([after.ino, after.mtimeMs]).toEqual([before.ino, before.mtimeMs]);
  expect(await readFile(projectFile(dir, meta.id), "utf8")).toBe(stored);
});

test("a project file that does not read is kept aside once, and the edits are saved", async ({ studioPage: page, program }) => {
  const meta = await copyReference(program, "rec-1765000000103", '{"zooms": [');
  const dir = program.home.recordings;
  const aside = join(dir, `${meta.id}.project.unreadable.json`);
  await writeFile(aside, "an older copy");
  await openStudio(page, meta);
  await expect(page.locator(".save-ind")).toHaveText(`Unreadable project file kept as ${meta.id}.project.unreadable.json`, {
    timeout: 20_000,
  });
  await expect(page.locator(".save-ind[data-opened]")).toBeAttached({ timeout: 20_000 });
  expect(await readFile(aside, "utf8")).toBe('{"zooms": [');
  for (let i = 0; i < 10; i++) await page.getByRole("button", { name: "Next frame" }).click();
  await page.getByRole("button", { name: "Cut at playhead" }).click();
  await expect.poll(async () => cuts(await storedProject(dir, meta.id))?.length, { timeout: 10_000 }).toBe(2);
  await expect(page.locator(".save-ind")).toHaveText(
    `Unreadable project file kept as ${meta.id}.project.unreadable.json · Saved`,
  );
  await page.getByRole("button", { name: "Back to library" }).click();
  await page.evaluate(() => window.studio.unmount());
  expect(await readFile(aside, "utf8")).toBe('{"zooms": [');
});
