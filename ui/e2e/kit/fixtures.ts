import { test as base } from "@playwright/test";
import { buildAndServe } from "../support/serve";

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
      const page = await buildAndServe(import.meta.dirname, "gallery.html");
      try {
        await use({ url: page.url, outDir: page.outDir });
      } finally {
        await page.close();
      }
    },
    { scope: "worker" },
  ],
});

export { expect } from "@playwright/test";
