import { test, expect } from "@playwright/test";
import { join } from "node:path";
import { bundleModule, srcDir } from "../support/bundle";
import { buildDir, openWindow, startHost, type Host } from "../support/host";

// Its own global name: the events test puts a larger bundle on window.bridge.
type Ipc = typeof import("../../src/framework/ipc");
declare global {
  interface Window {
    ipc: Ipc;
  }
}

let host: Host;
let bridgeScript: string;

test.beforeAll(async () => {
  bridgeScript = await bundleModule(join(srcDir, "framework", "ipc.ts"), "ipc");
  host = await startHost(join(buildDir, "tests", "pelko_test_host"));
});

test.afterAll(async () => {
  await host?.stop();
});

test("invoke answers a value, an error text and a raw body", async ({ context }) => {
  const page = await openWindow(context, host, "launcher", bridgeScript);
  const value = await page.evaluate(() => window.ipc.invoke("test_echo", { text: "héllo" }));
  expect(value).toEqual({ text: "héllo", label: "launcher" });

  const error = await page.evaluate(() => window.ipc.invoke("test_fail").catch((e: unknown) => e));
  expect(error).toBe("No recording in progress");

  const unknown = await page.evaluate(() => window.ipc.invoke("Test_echo", { text: "x" }).catch((e: unknown) => e));
  expect(unknown).toContain("Test_echo");

  const raw = await page.evaluate(() => {
    const bytes = new Uint8Array(4 * 1024 * 1024 + 3);
    for (let i = 0; i < bytes.length; i++) bytes[i] = i % 251;
    let sum = 0;
    for (const b of bytes) sum += b;
    return window.ipc.invokeRaw<{ size: number; sum: number }>("test_bytes", bytes).then((r) => ({ r, sum }));
  });
  expect(raw.r).toEqual({ size: 4 * 1024 * 1024 + 3, sum: raw.sum });
});

test("answers match their calls when many are in flight", async ({ context }) => {
  const page = await openWindow(context, host, "main", bridgeScript);
  const texts = await page.evaluate(async () => {
    const calls = Array.from({ length: 50 }, (_, i) =>
      window.ipc.invoke<{ text: string }>("test_echo", { text: `call ${i}` }).then((r) => r.text),
    );
    return Promise.all(calls);
  });
  expect(texts).toEqual(Array.from({ length: 50 }, (_, i) => `call ${i}`));
});

test("a page outside the program gets no answer but a clear error", async ({ page }) => {
  await page.goto("about:blank");
  await page.addScriptTag({ content: bridgeScript });
  const error = await page.evaluate(() => window.ipc.invoke("test_echo", { text: "x" }).catch((e: unknown) => e));
  expect(error).toBe("not running inside Pelko");
});

test("calls in flight fail with a clear text when the program goes away", async ({ context }) => {
  const own = await startHost(join(buildDir, "tests", "pelko_test_host"));
  try {
    const page = await openWindow(context, own, "main", bridgeScript);
    expect(await page.evaluate(() => window.ipc.invoke("test_echo", { text: "a" }))).toMatchObject({ text: "a" });
    // The echo queued behind the quit never runs: the loop ends first.
    const lost = await page.evaluate(() =>
      Promise.allSettled([window.ipc.invoke("test_quit"), window.ipc.invoke("test_echo", { text: "b" })]),
    );
    expect(lost[1]).toEqual({ status: "rejected", reason: "the connection to Pelko was lost" });
    const after = await page.evaluate(() => window.ipc.invoke("test_echo", { text: "c" }).catch((e: unknown) => e));
    expect(after).toBe("the connection to Pelko was lost");
  } finally {
    await own.stop();
  }
});
