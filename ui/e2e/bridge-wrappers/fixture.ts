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

export interface Program {
  host: Host;
  home: PrivateHome;
}

// One `pelko --headless` per worker, with a home of its own; shared by the suites that need it.
// eslint-disable-next-line no-empty-pattern
export async function programFixture({}: object, use: (program: Program) => Promise<void>): Promise<void> {
  const home = await privateHome();
  const host = await startHost(join(buildDir, "pelko"), ["--headless"], { env: home.env });
  await use({ host, home });
  await host.stop();
  await home.remove();
}

// Pages that carry the bridge.
export const test = base.extend<{ open: (label: string) => Promise<Page> }, { program: Program }>({
  program: [programFixture, { scope: "worker" }],
  open: async ({ context, program }, use) => {
    const code = await bridgeScript();
    await use((label) => openWindow(context, program.host, label, code));
  },
});

// Pages of the real views, with the bridge only where the test asks for it.
export const viewTest = base.extend<{ open: (label: string, withBridge?: boolean) => Promise<Page> }, { program: Program }>({
  program: [programFixture, { scope: "worker" }],
  open: async ({ context, program }, use) => {
    const code = await bridgeScript();
    await use((label, withBridge = false) => openWindow(context, program.host, label, withBridge ? code : ""));
  },
});

export { expect } from "@playwright/test";
