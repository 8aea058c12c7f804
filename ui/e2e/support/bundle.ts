import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

const here = dirname(fileURLToPath(import.meta.url));
export const srcDir = join(here, "..", "..", "src");

// Bundles a module of the page into a script that puts its exports on `window[name]`, to be
// injected into a page served by the program (same origin, so the program accepts it).
export async function bundleModule(entry: string, name: string): Promise<string> {
  const result = await build({
    configFile: false,
    logLevel: "warn",
    build: {
      write: false,
      target: "chrome102",
      minify: false,
      lib: { entry, name, formats: ["iife"], fileName: () => "bundle.js" },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  for (const output of outputs) {
    if (!("output" in output)) continue;
    for (const chunk of output.output) if (chunk.type === "chunk") return chunk.code;
  }
  throw new Error(`bundling ${entry} produced no script`);
}
