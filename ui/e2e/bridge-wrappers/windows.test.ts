import { expect, test } from "./fixture";

// What the page's windows share: the three window events, the overlay windows the launcher
// opens, the boot by label, the theme and the tooltip.

const meta = {
  id: "rec-5",
  videoFile: "rec-5.mp4",
  width: 1920,
  height: 1080,
  fps: 30,
  monitor: { x: 0, y: 0, width: 1920, height: 1080 },
  captureKind: "monitor",
  crop: null,
  mic: null,
  systemAudio: null,
  pauses: [[1000, 2000]],
  startedAtMs: 5,
  durationMs: 3000,
  firstFrameOffsetMs: 16.5,
};

test("the launcher's events reach the main window and the border; the region reaches the launcher once", async ({ open }) => {
  const launcher = await open("launcher");
  const main = await open("main");
  const border = await open("recborder");
  const picker = await open("picker");
  await main.evaluate(async () => {
    window.heard = [];
    await window.pelko.onRecorded((m) => window.heard.push(m));
  });
  await border.evaluate(async () => {
    window.heard = [];
    const stop = await window.pelko.onPaused((paused) => window.heard.push(paused));
    (window as unknown as { stop: () => void }).stop = stop;
  });
  await launcher.evaluate(async () => {
    window.heard = [];
    await window.pelko.onceRegion((region) => window.heard.push(region));
  });

  await launcher.evaluate(async (meta) => {
    await window.pelko.emitPaused(true);
    await window.pelko.emitPaused(false);
    await window.pelko.emitRecorded(meta as never);
  }, meta);
  await picker.evaluate(async () => {
    await window.pelko.emitRegion({ x: 10, y: 20, width: 300, height: 200 });
    await window.pelko.emitRegion(null);
  });

  await expect.poll(() => main.evaluate(() => window.heard)).toEqual([meta]);
  await expect.poll(() => border.evaluate(() => window.heard)).toEqual([true, false]);
  await expect.poll(() => launcher.evaluate(() => window.heard)).toEqual([{ x: 10, y: 20, width: 300, height: 200 }]);

  // A removed listener hears nothing more.
  await border.evaluate(() => (window as unknown as { stop: () => void }).stop());
  await launcher.evaluate(() => window.pelko.emitPaused(true));
  await launcher.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
  expect(await border.evaluate(() => window.heard)).toEqual([true, false]);
});

test("the launcher's overlay windows come up placed, sized and shown", async ({ open }) => {
  const launcher = await open("launcher");
  const info = await launcher.evaluate(async () => {
    const p = window.pelko;
    const errors: string[] = [];
    const onError = (e: string) => errors.push(e);
    const monitor = { x: 1920, y: 0, width: 1280, height: 1024 };
    const rect = { x: 100, y: 80, width: 1000, height: 600 };
    const state = (label: string) => p.invoke<Record<string, unknown>>("window:info", { label });
    await p.openRegionPicker(monitor, { onError });
    const firstPicker = await state("picker");
    // A second picker replaces the first rather than failing on its label.
    await p.openRegionPicker({ x: 0, y: 0, width: 1920, height: 1080 }, { onError });
    const picker = await state("picker");
    await p.openTeleprompter({ onError });
    await p.invoke("window:hide", { label: "prompter" });
    await p.openTeleprompter({ onError });
    await p.openRecordingBorder(rect, null, { onError });
    await p.openCountdown(rect, { onError });
    return {
      errors,
      firstPicker,
      picker,
      prompter: await state("prompter"),
      border: await state("recborder"),
      countdown: await state("countdown"),
    };
  });
  expect(info.errors).toEqual([]);
  expect(info.firstPicker).toMatchObject({ x: 1920, y: 0, width: 1280, height: 1024, visible: true });
  expect(info.picker).toMatchObject({
    x: 0,
    y: 0,
    width: 1920,
    height: 1080,
    visible: true,
    focused: true,
    decorations: false,
    alwaysOnTop: true,
    resizable: false,
  });
  expect(info.prompter).toMatchObject({ width: 560, height: 380, visible: true, focused: true, resizable: true });
  expect(info.border).toMatchObject({ x: 100, y: 80, width: 1000, height: 600, visible: true, focused: false });
  expect(info.countdown).toMatchObject({ x: 450, y: 230, width: 300, height: 300, visible: true });
});

test("boot picks the background by label and sets the theme", async ({ open }) => {
  for (const label of ["launcher", "picker", "recborder", "prompter", "countdown"]) {
    const page = await open(label);
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), label).toBe("rgba(0, 0, 0, 0)");
  }
  const main = await open("main");
  expect(await main.evaluate(() => document.documentElement.getAttribute("data-theme"))).toMatch(/^(light|dark)$/);
  expect(await main.evaluate(() => getComputedStyle(document.body).backgroundColor)).not.toBe("rgba(0, 0, 0, 0)");
});

test("a theme change in one window re-themes the others at once", async ({ open }) => {
  const studio = await open("main");
  const launcher = await open("launcher");
  const prompter = await open("prompter");
  const next = await studio.evaluate(() => window.pelko.theme.toggleTheme());
  for (const page of [launcher, prompter]) {
    await expect.poll(() => page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe(next);
  }
  const back = await launcher.evaluate(() => window.pelko.theme.toggleTheme());
  expect(back).not.toBe(next);
  await expect.poll(() => studio.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe(back);
});

test("the page's tooltip shows after hovering and stays inside the window", async ({ open }) => {
  const page = await open("main");
  await page.evaluate(() => {
    const edge = document.createElement("button");
    edge.id = "edge";
    edge.className = "tip tip-right";
    edge.dataset.tip = "Export the finished video as an MP4 file";
    edge.style.cssText = "position:fixed;right:4px;top:300px;width:30px;height:30px";
    const plain = document.createElement("div");
    plain.style.cssText = "position:fixed;left:0;top:0;width:100px;height:100px";
    plain.id = "plain";
    document.body.append(edge, plain);
  });
  // The main window's sidebar has tooltips of its own.
  const edge = page.locator("#edge");
  await edge.hover();
  const tip = page.locator(".tip-float");
  await expect(tip).toHaveClass(/show/);
  await expect(tip).toHaveText("Export the finished video as an MP4 file");
  await expect(tip).toHaveAttribute("data-side", "left");
  await expect(tip).toHaveCSS("opacity", "1");
  const [tipBox, edgeBox] = [await tip.boundingBox(), await edge.boundingBox()];
  expect(tipBox!.x + tipBox!.width).toBeLessThanOrEqual(edgeBox!.x - 8 + 0.5);
  expect(tipBox!.x).toBeGreaterThanOrEqual(6);

  await page.locator("#plain").hover();
  await expect(tip).not.toHaveClass(/show/);
});
