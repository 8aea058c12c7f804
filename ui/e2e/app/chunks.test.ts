import { expect, test } from "@playwright/test";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { build, type Rollup } from "vite";

const uiRoot = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

// What a window loads before its view runs: the entry chunk, the view's chunk and everything
// either imports statically.
function staticClosure(chunks: Rollup.OutputChunk[], start: Rollup.OutputChunk[]): Set<string> {
  const byName = new Map(chunks.map((c) => [c.fileName, c]));
  const seen = new Set<string>();
  const modules = new Set<string>();
  const visit = (chunk: Rollup.OutputChunk) => {
    if (seen.has(chunk.fileName)) return;
    seen.add(chunk.fileName);
    for (const id of Object.keys(chunk.modules)) modules.add(relative(uiRoot, id).replace(/\?.*$/, ""));
    for (const name of chunk.imports) visit(byName.get(name)!);
  };
  start.forEach(visit);
  return modules;
}

test("the countdown window loads its own view and none of the others, the studio or the video libraries", async () => {
  test.setTimeout(180_000);
  const result = await build({
    configFile: join(uiRoot, "vite.config.ts"),
    root: uiRoot,
    logLevel: "warn",
    build: { write: false },
  });
  const output = (Array.isArray(result) ? result : [result]).flatMap((r) => ("output" in r ? r.output : []));
  const chunks = output.filter((o): o is Rollup.OutputChunk => o.type === "chunk");
  const entry = chunks.filter((c) => c.isEntry);
  const countdown = chunks.filter((c) => c.facadeModuleId?.endsWith("src/overlays/CountdownView.tsx"));
  expect(entry).toHaveLength(1);
  expect(countdown).toHaveLength(1);

  const loaded = [...staticClosure(chunks, [...entry, ...countdown])];
  expect(loaded).toContain("src/overlays/CountdownView.tsx");
  const foreign =
    /^src\/(launcher|teleprompter|studio|library|updater|render|media|export)\/|node_modules\/(mp4box|mp4-muxer)\/|RegionPicker|RecordingBorder/;
  expect(loaded.filter((m) => foreign.test(m))).toEqual([]);
  // The entry itself holds no view: each small window pays only for its own.
  const inEntry = [...staticClosure(chunks, entry)];
  expect(inEntry.filter((m) => /^src\/(launcher|overlays|teleprompter)\//.test(m))).toEqual([]);
});
