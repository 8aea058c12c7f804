import { test as base } from "@playwright/test";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { build, preview } from "vite";

const here = dirname(fileURLToPath(import.meta.url));
const uiRoot = join(here, "..", "..");

export interface Gallery {
  /** Address of gallery.html on the preview server. */
  url: string;
  /** The built folder, with the style sheet and the font files in assets/. */
  outDir: string;
}

// The gallery is built with the page's own Vite configuration, so its style sheet and font files
// come out exactly as the product's do, then served by Vite's preview server.
export const test = base.extend<object, { gallery: Gallery }>({
  gallery: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const outDir = await mkdtemp(join(tmpdir(), "pelko-kit-gallery-"));
      const shared = {
        configFile: join(uiRoot, "vite.config.ts"),
        root: here,
        logLevel: "warn" as const,
        build: { outDir, emptyOutDir: true, rolldownOptions: { input: join(here, "gallery.html") } },
      };
      await build(shared);
      const server = await preview({ ...shared, preview: { host: "127.0.0.1", port: 0, strictPort: false, open: false } });
      const address = server.httpServer.address();
      if (!address || typeof address === "string") throw new Error("preview server has no port");
      try {
        await use({ url: `http://127.0.0.1:${address.port}/gallery.html`, outDir });
      } finally {
        await server.close();
        await rm(outDir, { recursive: true, force: true });
      }
    },
    { scope: "worker" },
  ],
});

export { expect } from "@playwright/test";
