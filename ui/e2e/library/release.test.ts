import { expect, test, type Page } from "@playwright/test";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build } from "vite";
import { recordings, standInProgram, stopProgram, type Program } from "./program";

const ui = join(import.meta.dirname, "..", "..");
let work: string;
let program: Program;
let site: Server;
let siteOrigin: string;
// What the release API does for the current test.
let sendCors = true;
let asked: IncomingHttpHeaders[] = [];

test.beforeAll(async () => {
  test.setTimeout(120_000);
  site = createServer((request, response) => {
    if (request.url !== "/api/release") {
      response.writeHead(404);
      response.end();
      return;
    }
    asked.push(request.headers);
    const headers: Record<string, string> = { "content-type": "application/json" };
    if (sendCors) headers["access-control-allow-origin"] = "*";
    response.writeHead(200, headers);
    response.end(JSON.stringify({ release: { version: "9.1.0", url: "https://example.test/d", notes: "Sharper export." } }));
  });
  await new Promise<void>((resolve) => site.listen(0, "127.0.0.1", resolve));
  const address = site.address();
  if (!address || typeof address === "string") throw new Error("no port");
  siteOrigin = `http://127.0.0.1:${address.port}`;

  work = await mkdtemp(join(tmpdir(), "pelko-release-"));
  await writeFile(join(work, "take.mp4"), "");
  // The site address is a build setting; a trailing slash is dropped.
  process.env.VITE_SITE_ADDRESS = `${siteOrigin}/`;
  try {
    await build({
      configFile: join(ui, "vite.config.ts"),
      root: ui,
      logLevel: "warn",
      build: { outDir: join(work, "dist"), emptyOutDir: true },
    });
  } finally {
    delete process.env.VITE_SITE_ADDRESS;
  }
  program = await standInProgram(join(work, "dist"), join(work, "take.mp4"), recordings(Date.now(), 3));
});
test.afterAll(async () => {
  if (program) await stopProgram(program);
  site?.closeAllConnections();
  await new Promise((resolve) => (site ? site.close(resolve) : resolve(null)));
  if (work) await rm(work, { recursive: true, force: true });
});
test.beforeEach(() => {
  asked = [];
});

async function openMain(page: Page) {
  await page.addInitScript((origin) => {
    (window as unknown as { __PELKO_RUNTIME__: unknown }).__PELKO_RUNTIME__ = Object.freeze({ label: "main", origin });
  }, program.origin);
  await page.goto(`${program.origin}/index.html`);
  await expect(page.locator(".rec-grid .rec-tile")).toHaveCount(3);
}

test("a release API that allows the page's origin lights the update button", async ({ page }) => {
  sendCors = true;
  await openMain(page);
  const button = page.getByRole("button", { name: "Update to 9.1.0" });
  await expect(button).toBeVisible();
  expect(asked).toHaveLength(1);
  expect(asked[0].accept).toBe("application/json");
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("pelko.update.check") ?? "null"));
  expect(stored).toMatchObject({ version: "9.1.0", url: "https://example.test/d", notes: "Sharper export." });

  await button.click();
  const dialog = page.getByRole("dialog", { name: "Update to 9.1.0" });
  await expect(dialog.getByRole("heading")).toHaveText("Pelko 9.1.0 is ready");
  await expect(dialog.getByText(`Download from 127.0.0.1:${new URL(siteOrigin).port} instead`)).toBeVisible();
  await page.mouse.click(5, 300);
  await expect(dialog).toHaveCount(0);

  // Within the day the stored answer serves: a new page asks the site nothing.
  await page.reload();
  await expect(page.getByRole("button", { name: "Update to 9.1.0" })).toBeVisible();
  expect(asked).toHaveLength(1);
});

test("without Access-Control-Allow-Origin the answer is unreadable, and nothing lights or is stored", async ({ page }) => {
  sendCors = false;
  await openMain(page);
  await expect.poll(() => asked.length).toBe(1);
  await page.waitForTimeout(300);
  await expect(page.getByRole("button", { name: /^Update to/ })).toHaveCount(0);
  expect(await page.evaluate(() => localStorage.getItem("pelko.update.check"))).toBeNull();
});
