import { expect, test } from "@playwright/test";
import { watch } from "node:fs";
import { mkdir, readFile, readdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { textOverlayDefaults } from "../../src/model/elements/textOverlay";
import { referenceMeta, referenceProject } from "../../src/testing/reference";
import { bridgeScript } from "../bridge-wrappers/fixture";
import { buildDir, openWindow, privateHome, startHost, type Host, type PrivateHome } from "../support/host";

// The program killed while it saves a project: the save goes to a temporary file renamed into
// place, so the file is always the previous one or the whole new one, and the next start reads it.

const RUNS = 16;
const name = `${referenceMeta.id}.project.json`;

// A project of some megabytes (many text overlays), and the same project with one clip cut.
function projects(): { before: string; after: string } {
  const project = referenceProject();
  project.texts = Array.from({ length: 9000 }, (_, i) => ({
    ...textOverlayDefaults,
    id: `text-${i}`,
    start: (i % 590) / 10,
    end: (i % 590) / 10 + 1,
    text: `Caption number ${i} of the long edit`,
  }));
  const before = JSON.stringify(project);
  const [first, ...rest] = project.clips;
  project.clips = [{ ...first, end: 10 }, { id: "cut", start: 10, end: first.end, speed: 1 }, ...rest];
  return { before, after: JSON.stringify(project) };
}

const start = (home: PrivateHome) => startHost(join(buildDir, "pelko"), ["--headless"], { env: home.env });

test("a save killed at any moment leaves the previous file or the whole new one", async ({ browser }) => {
  test.setTimeout(180_000);
  const home = await privateHome();
  const { before, after } = projects();
  expect(before.length).toBeGreaterThan(4_000_000);
  await mkdir(home.recordings, { recursive: true });
  const file = join(home.recordings, name);
  const code = await bridgeScript();
  const outcomes: string[] = [];
  let host: Host | null = null;
  try {
    for (let run = 0; run < RUNS; run++) {
      await writeFile(file, before);
      host = await start(home);
      const context = await browser.newContext();
      const page = await openWindow(context, host, "main", code);
      await page.waitForFunction(() => window.pelko !== undefined);
      const child = host.process;
      const exited = new Promise<void>((resolve) => child.once("exit", () => resolve()));
      const delayMs = run % 4;
      // The temporary file appearing is the save under way; the kill follows 0 to 3 ms later.
      const watcher = watch(home.recordings, (_, entry) => {
        if (!entry?.startsWith(".pelko-write-")) return;
        watcher.close();
        setTimeout(() => child.kill("SIGKILL"), delayMs);
      });
      const saved = page
        .evaluate(({ name, content }) => window.pelko.writeRecordingText(name, content).then(() => "saved"), {
          name,
          content: after,
        })
        .catch((error) => `lost: ${error}`);
      const late = new Promise<string>((resolve) => setTimeout(() => resolve("not killed"), 10_000));
      const ended = await Promise.race([exited.then(() => "killed"), late]);
      if (ended !== "killed") throw new Error(`run ${run}: no save was seen under way (${await saved})`);
      watcher.close();
      await saved;
      await context.close();
      await host.stop();
      host = null;
      const text = await readFile(file, "utf8");
      expect(text === before || text === after, `run ${run}: the file is neither the old nor the new project`).toBe(true);
      outcomes.push(text === before ? "previous" : "new");
    }
    // Without a kill before the rename the test would show nothing about a torn write.
    expect(outcomes).toContain("previous");

    const stored = await readFile(file, "utf8");
    host = await start(home);
    const context = await browser.newContext();
    const page = await openWindow(context, host, "main", code);
    await page.waitForFunction(() => window.pelko !== undefined);
    const read = await page.evaluate((name) => window.pelko.readRecordingText(name), name);
    expect(read === stored).toBe(true);
    expect((await readdir(home.recordings)).filter((f) => f.endsWith(".tmp"))).toEqual([]);
    await context.close();
  } finally {
    await host?.stop();
    await home.remove();
  }
  console.log(`kills over ${RUNS} runs: ${outcomes.filter((o) => o === "previous").length} before the rename`);
});
