// The studio behind a running export: the preview composes nothing and the window beneath the
// dialog is not re-composed, while the dialog keeps what the user needs; Cancel gives the studio
// back as it was.
import type { Page } from "@playwright/test";
import { join } from "node:path";
import { copyReference, expect, openStudio, test } from "./harness";

declare global {
  interface Window {
    previewComposes: number;
  }
}

// Each frame the preview composes is stamped through console.timeStamp ("preview …").
async function countComposes(page: Page): Promise<void> {
  await page.evaluate(() => {
    window.previewComposes = 0;
    const stamp = console.timeStamp.bind(console);
    console.timeStamp = (label?: string) => {
      if (String(label).startsWith("preview ")) window.previewComposes++;
      stamp(label);
    };
  });
}

const composes = (page: Page) => page.evaluate(() => window.previewComposes);

async function composesOver(page: Page, ms: number): Promise<number> {
  const before = await composes(page);
  await page.waitForTimeout(ms);
  return (await composes(page)) - before;
}

test("while an export runs the preview composes no frame and the dialog shows its progress, stage and Cancel", async ({
  studioPage: page,
  program,
}) => {
  test.setTimeout(240_000);
  await countComposes(page);
  const meta = await copyReference(program, "rec-1765000000301");
  await openStudio(page, meta);
  await expect(page.locator(".save-ind[data-opened]")).toBeAttached({ timeout: 20_000 });
  await page.getByRole("button", { name: "Play", exact: true }).click();
  await expect(page.getByRole("button", { name: "Pause", exact: true })).toBeVisible();
  // Playing, the preview composes frame after frame: the count below is of something that happens.
  expect(await composesOver(page, 1_000)).toBeGreaterThan(5);

  const path = join(program.home.recordings, "while-exporting.mp4");
  await page.evaluate((answer) => window.studio.invoke("headless:queue_dialog_answer", { answer }), path);
  await page.locator(".editor-top").getByRole("button", { name: "Export" }).click();
  const dialog = page.getByRole("dialog", { name: "Export video" });
  await dialog.getByRole("button", { name: "30 fps" }).click();
  await dialog.getByRole("button", { name: "Export MP4" }).click();

  await expect(dialog.locator(".exp-stage")).toHaveText(/^Rendering/, { timeout: 120_000 });
  expect(await composesOver(page, 2_000)).toBe(0);
  // What the user needs is all there: the bar filling, the stage (with the time left once it is
  // known) and a Cancel that acts.
  await expect(dialog.locator(".progress-bar")).toBeVisible();
  await expect
    .poll(() => dialog.locator(".progress-bar > *").evaluate((bar) => parseFloat((bar as HTMLElement).style.width)), {
      timeout: 30_000,
    })
    .toBeGreaterThan(5);
  await expect(dialog.locator(".exp-stage")).toHaveText(/^Rendering · .+ left$/, { timeout: 30_000 });
  await expect(dialog.getByRole("button", { name: "Cancel" })).toBeEnabled();
  // Nothing under the dialog is blurred again for each step of the bar, and the bar jumps to
  // each step rather than gliding through the frames between.
  const overlay = page.locator(".overlay");
  expect(await overlay.evaluate((o) => getComputedStyle(o).backdropFilter)).toBe("none");
  expect(await dialog.locator(".progress-bar > *").evaluate((bar) => getComputedStyle(bar).transitionDuration)).toBe("0s");
  expect(await composesOver(page, 1_000)).toBe(0);

  await dialog.getByRole("button", { name: "Cancel" }).click();
  // Back on the choices with no error, over the blurred studio, which plays on as before.
  await expect(dialog.getByRole("button", { name: "Export MP4" })).toBeVisible({ timeout: 30_000 });
  await expect(dialog.locator(".exp-error")).toHaveCount(0);
  expect(await overlay.evaluate((o) => getComputedStyle(o).backdropFilter)).toContain("blur");
  await expect(page.getByRole("button", { name: "Pause", exact: true })).toBeAttached();
  expect(await composesOver(page, 1_000)).toBeGreaterThan(5);
});
