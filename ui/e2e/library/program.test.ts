// The main window of `pelko --headless`, its own page: a take the launcher hands over opens in the
// studio and the library lists it; the file-system and opener commands keep to their scope.
import { join } from "node:path";
import { expect, viewTest as test } from "../bridge-wrappers/fixture";
import { copyReference } from "../studio/harness";

test("a take handed over as recorded opens in the studio, and Back shows it in the library", async ({ open, program }) => {
  test.setTimeout(300_000);
  const main = await open("main", true);
  // Other suites of this worker may have left takes in the folder: this one adds one more.
  const tiles = main.locator(".rec-tile:not(.rec-skeleton)");
  await expect(main.locator(".rec-tile:not(.rec-skeleton), .lib-state").first()).toBeVisible();
  const before = await tiles.count();

  // The files are written, then the launcher says so.
  const meta = await copyReference(program, "rec-1700000000042");
  await main.evaluate((m) => window.pelko.emitRecorded(m), meta);
  await expect(main.locator(".editor-top")).toBeVisible();
  await expect(main.getByText("Pelko · Studio")).toBeVisible();

  await main.getByLabel("Back to library").click();
  await expect(tiles).toHaveCount(before + 1);
});

test("files are read only inside the recordings and videos folders, and only web addresses are opened", async ({
  open,
  program,
}) => {
  const meta = await copyReference(program, "rec-1700000000043");
  const page = await open("main", true);
  const call = (cmd: string, args: Record<string, unknown>) =>
    page.evaluate(
      ([cmd, args]) =>
        window.pelko.invoke(cmd as string, args as Record<string, unknown>).then(
          (value) => ({ ok: true, value }),
          (error: unknown) => ({ ok: false, error: String(error) }),
        ),
      [cmd, args] as const,
    );
  const inside = await call("fs:read_text_file", { path: join(program.home.recordings, `${meta.id}.meta.json`) });
  expect(inside.ok).toBe(true);
  expect(JSON.parse((inside as { value: string }).value).id).toBe(meta.id);
  for (const path of ["/etc/passwd", join(program.home.recordings, "..", "..", ".bashrc")]) {
    expect(await call("fs:read_text_file", { path })).toEqual({ ok: false, error: "fs:read_text_file not allowed" });
  }
  for (const url of ["file:///etc/passwd", "javascript:alert(1)"]) {
    expect(await call("opener:open_url", { url })).toEqual({ ok: false, error: "opener:open_url not allowed" });
  }
});
