import { test as base, type Page } from "@playwright/test";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import { buildDir, openWindow, privateHome, startHost, type Host, type PrivateHome } from "../support/host";

export type Bridge = typeof import("./entry");
declare global {
  interface Window {
    pelko: Bridge;
    heard: unknown[];
  }
}

let script: Promise<string> | null = null;

// The bridge bundled once per run.
export function bridgeScript(): Promise<string> {
  script ??= bundleModule(join(import.meta.dirname, "entry.ts"), "pelko");
  return script;
}

// One `pelko --headless` per test file, with a home of its own, and pages that carry the bridge.
export const test = base.extend<
  { open: (label: string) => Promise<Page> },
  { program: { host: Host; home: PrivateHome } }
>({
  program: [
    async ({}, use) => {
      const home = await privateHome();
      const host = await startHost(join(buildDir, "pelko"), ["--headless"], { env: home.env });
      await use({ host, home });
      await host.stop();
      await home.remove();
    },
    { scope: "worker" },
  ],
  open: async ({ context, program }, use) => {
    const code = await bridgeScript();
    await use((label) => openWindow(context, program.host, label, code));
  },
});

export { expect } from "@playwright/test";
