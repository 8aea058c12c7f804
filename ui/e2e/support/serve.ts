import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build, preview } from "vite";

const uiRoot = join(import.meta.dirname, "..", "..");

export interface ServedPage {
  /** Address of the page on the preview server. */
  url: string;
  /** The built folder, with the style sheet and the font files in assets/. */
  outDir: string;
  close(): Promise<void>;
}

// Builds one HTML page of a test folder with the page's own Vite configuration, so its styles, fonts
// and chunks come out exactly as the product's do, then serves it with Vite's preview server.
export async function buildAndServe(root: string, html: string): Promise<ServedPage> {
  const outDir = await mkdtemp(join(tmpdir(), "pelko-page-"));
  const shared = {
    configFile: join(uiRoot, "vite.config.ts"),
    root,
    logLevel: "warn" as const,
    build: { outDir, emptyOutDir: true, rolldownOptions: { input: join(root, html) } },
  };
  await build(shared);
  const server = await preview({ ...shared, preview: { host: "127.0.0.1", port: 0, strictPort: false, open: false } });
  const address = server.httpServer.address();
  if (!address || typeof address === "string") throw new Error("preview server has no port");
  return {
    url: `http://127.0.0.1:${address.port}/${html}`,
    outDir,
    async close() {
      await server.close();
      await rm(outDir, { recursive: true, force: true });
    },
  };
}
