// The test page: the media server's page with the bundled entry on `window.media`.
import type { Page } from "@playwright/test";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import type { MediaServer } from "./server";

let script: Promise<string> | null = null;

export async function openMediaPage(page: Page, server: MediaServer): Promise<void> {
  script ??= bundleModule(join(import.meta.dirname, "entry.ts"), "media");
  await page.goto(`${server.origin}/`);
  await page.addScriptTag({ content: await script });
}
