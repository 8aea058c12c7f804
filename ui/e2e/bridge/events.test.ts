import { test, expect, type Page } from "@playwright/test";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import { buildDir, openWindow, startHost, type Host } from "../support/host";

type Bridge = typeof import("../support/bridge-entry");
declare global {
  interface Window {
    bridge: Bridge;
    heard: unknown[];
    sockets: WebSocket[];
  }
}

// Runs before the bridge: keeps every socket the page opens, so a test can drop one.
const SOCKET_OPEN = 1;
const keepSockets = `(() => {
  const Native = window.WebSocket;
  window.sockets = [];
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      window.sockets.push(this);
    }
  };
})();
`;

let host: Host;
let bridgeScript: string;

test.beforeAll(async () => {
  bridgeScript = await bundleModule(join(import.meta.dirname, "..", "support", "bridge-entry.ts"), "bridge");
  host = await startHost(join(buildDir, "pelko"), ["--headless"]);
});

test.afterAll(async () => {
  await host?.stop();
});

async function listenFor(page: Page, event: string) {
  await page.evaluate(async (event) => {
    window.heard = [];
    await window.bridge.listen(event, (message) => window.heard.push(message.payload));
  }, event);
}

test("an event emitted in one window reaches the listening pages of two others", async ({ context }) => {
  const launcher = await openWindow(context, host, "launcher", bridgeScript);
  const border = await openWindow(context, host, "recborder", bridgeScript);
  const main = await openWindow(context, host, "main", bridgeScript);
  const prompter = await openWindow(context, host, "prompter", bridgeScript);
  await listenFor(border, "pelko://paused");
  await listenFor(main, "pelko://paused");
  await listenFor(prompter, "pelko://recorded");

  await launcher.evaluate(() => window.bridge.emit("pelko://paused", true));
  for (const page of [border, main]) {
    await expect.poll(() => page.evaluate(() => window.heard)).toEqual([true]);
  }
  expect(await prompter.evaluate(() => window.heard)).toEqual([]);
});

test("a page whose socket dropped opens a new one by itself and still hears another window's events", async ({ context }) => {
  const launcher = await openWindow(context, host, "launcher", bridgeScript);
  // Both the main window's own view (the library hears new recordings) and the bridge's listener
  // have a reason to come back, each on a socket of its own.
  const main = await openWindow(context, host, "main", keepSockets + bridgeScript);
  await listenFor(main, "pelko://paused");
  await expect(main.locator(".lib-head")).toBeVisible();
  await expect(main.locator(".rec-skeleton")).toHaveCount(0);
  const dropped = await main.evaluate(() => {
    window.sockets.forEach((s) => s.close());
    return window.sockets.length;
  });
  await expect
    .poll(() => main.evaluate((from) => window.sockets.slice(from).map((s) => s.readyState), dropped))
    .toEqual(Array.from({ length: dropped }, () => SOCKET_OPEN));
  // One call behind the new socket's subscriptions: once it is answered the program has them.
  await main.evaluate(() => window.bridge.emit("pelko://nobody"));

  await launcher.evaluate(() => window.bridge.emit("pelko://paused", false));
  await expect.poll(() => main.evaluate(() => window.heard)).toEqual([false]);
});

test("a web-view window created at run time reports its creation and can be found by label", async ({ context }) => {
  const launcher = await openWindow(context, host, "launcher", bridgeScript);
  const outcome = await launcher.evaluate(
    () =>
      new Promise((resolve) => {
        const picker = new window.bridge.WebviewWindow("picker", { visible: false, decorations: false });
        picker.once("created", () => resolve("created"));
        picker.once("error", (e) => resolve(`error: ${String(e)}`));
      }),
  );
  expect(outcome).toBe("created");
  expect(await launcher.evaluate(async () => (await window.bridge.WebviewWindow.getByLabel("picker"))?.label)).toBe("picker");
  expect(await launcher.evaluate(async () => await window.bridge.WebviewWindow.getByLabel("nope"))).toBeNull();

  const again = await launcher.evaluate(
    () =>
      new Promise((resolve) => {
        const twin = new window.bridge.WebviewWindow("picker");
        twin.once("created", () => resolve("created"));
        twin.once("error", (e) => resolve(`error: ${String(e)}`));
      }),
  );
  expect(again).toContain("error: ");

  const destroyed = await launcher.evaluate(
    () =>
      new Promise((resolve) => {
        const picker = new window.bridge.WebviewWindow("picker", {}, false);
        picker.once("destroyed", () => resolve("destroyed"));
        setTimeout(() => void picker.close(), 50);
      }),
  );
  expect(destroyed).toBe("destroyed");
});

test("the page's own window operations reach the program; title changes are refused", async ({ context }) => {
  const main = await openWindow(context, host, "main", bridgeScript);
  const result = await main.evaluate(async () => {
    const w = window.bridge.currentWindow();
    let resized = 0;
    await w.onResized(() => resized++);
    await w.show();
    await w.setSize({ width: 1000, height: 700 }, "physical");
    await w.toggleMaximize();
    const maximized = await w.isMaximized();
    await w.toggleMaximize();
    const refused = await window.bridge.invoke("window:set_title", { title: "x" }).catch((e: unknown) => e);
    await new Promise((r) => setTimeout(r, 100));
    return { label: w.label, visible: await w.isVisible(), size: await w.outerSize(), maximized, refused, resized };
  });
  expect(result.label).toBe("main");
  expect(result.visible).toBe(true);
  expect(result.size).toEqual({ width: 1000, height: 700 });
  expect(result.maximized).toBe(true);
  expect(result.refused).toBe("window:set_title not allowed");
  expect(result.resized).toBeGreaterThanOrEqual(3);
});
