import type { Page } from "@playwright/test";
import { PNG } from "pngjs";
import { expect, viewTest as test } from "../bridge-wrappers/fixture";
import type { ShapePiece } from "../../src/base/windowShape";

// The shapes the overlay pages give their windows, as the program keeps them, against what the
// pages draw in Chromium: a window cut to its shape must lose nothing the view draws.

async function windowShape(bridge: Page, label: string): Promise<ShapePiece[] | null> {
  return bridge.evaluate((label) => window.pelko.invoke<ShapePiece[] | null>("headless:window_shape", { label }), label);
}

async function setCompositing(bridge: Page, active: boolean): Promise<void> {
  await bridge.evaluate((active) => window.pelko.invoke("headless:set_compositing", { active }), active);
}

// The overlay's window, as the launcher makes it, so the program has a record to shape (an
// earlier test of this program may have left one: it starts whole again).
async function createWindow(bridge: Page, label: string): Promise<void> {
  await bridge.evaluate(async (label) => {
    const open = await window.pelko.invoke<string[]>("webview:list");
    if (!open.includes(label)) {
      await window.pelko.invoke("webview:create", { label, options: { url: "index.html", visible: false, transparent: true } });
    }
    await window.pelko.invoke("window:set_shape", { label, shape: null });
  }, label);
}

function inside(pieces: ShapePiece[], x: number, y: number): boolean {
  return pieces.some((p) => {
    if (x < p.x || x >= p.x + p.width || y < p.y || y >= p.y + p.height) return false;
    if (!p.round) return true;
    const dx = (x + 0.5 - (p.x + p.width / 2)) / (p.width / 2);
    const dy = (y + 0.5 - (p.y + p.height / 2)) / (p.height / 2);
    return dx * dx + dy * dy <= 1;
  });
}

// The drawn pixels (of at least that alpha: any by default) of a page shot on a clear background,
// and those outside the shape.
async function drawnOutside(page: Page, pieces: ShapePiece[], minAlpha = 1): Promise<{ drawn: number; outside: string[] }> {
  const png = PNG.sync.read(await page.screenshot({ omitBackground: true }));
  let drawn = 0;
  const outside: string[] = [];
  for (let y = 0; y < png.height; y++) {
    for (let x = 0; x < png.width; x++) {
      if (png.data[(y * png.width + x) * 4 + 3] < minAlpha) continue;
      drawn++;
      if (!inside(pieces, x, y) && outside.length < 10) outside.push(`${x},${y}`);
    }
  }
  return { drawn, outside };
}

test("the border's window is cut to its lines, live and paused, and the inside is left out", async ({ open }) => {
  const bridge = await open("launcher", true);
  await createWindow(bridge, "recborder");
  const border = await open("recborder");
  await expect(border.locator(".recborder")).toBeVisible();
  await expect.poll(() => windowShape(bridge, "recborder")).not.toBeNull();
  const ring = (await windowShape(bridge, "recborder"))!;
  const { width, height } = border.viewportSize()!;
  expect(inside(ring, width / 2, height / 2)).toBe(false);

  for (const paused of [false, true]) {
    await bridge.evaluate((paused) => window.pelko.emitPaused(paused), paused);
    await expect(border.locator(".recborder")).toHaveClass(paused ? /rb-paused/ : /^recborder$/);
    const { drawn, outside } = await drawnOutside(border, ring);
    expect(drawn, `paused ${paused}`).toBeGreaterThan(width);
    expect(outside, `paused ${paused}`).toEqual([]);
  }
});

test("without a compositor the countdown sits on a disc its window is cut to, until one starts", async ({ open }) => {
  const bridge = await open("launcher", true);
  await setCompositing(bridge, false);
  try {
    await createWindow(bridge, "countdown");
    const countdown = await open("countdown");
    await countdown.setViewportSize({ width: 300, height: 300 });
    await expect(countdown.locator(".countdown-solid")).toBeVisible();
    await expect.poll(() => windowShape(bridge, "countdown")).not.toBeNull();
    const disc = (await windowShape(bridge, "countdown"))!;
    expect(inside(disc, 150, 150)).toBe(true);
    expect(inside(disc, 2, 2)).toBe(false);
    const { drawn, outside } = await drawnOutside(countdown, disc);
    expect(drawn).toBeGreaterThan(0.7 * 300 * 300);
    expect(outside).toEqual([]);

    await setCompositing(bridge, true);
    await expect(countdown.locator(".countdown")).not.toHaveClass(/countdown-solid/);
    await expect.poll(() => windowShape(bridge, "countdown")).toBeNull();
  } finally {
    await setCompositing(bridge, true);
  }
});

test("without a compositor the idle launcher's window is cut to its card, losing only its corners' faint edge", async ({
  open,
}) => {
  const launcher = await open("launcher", true);
  await launcher.setViewportSize({ width: 448, height: 560 });
  await setCompositing(launcher, false);
  try {
    await expect(launcher.locator(".launcher")).toBeVisible();
    await expect.poll(() => windowShape(launcher, "launcher")).not.toBeNull();
    const card = (await windowShape(launcher, "launcher"))!;
    const height = Math.min(560, Math.floor((await launcher.locator(".launcher").boundingBox())!.height));
    expect(inside(card, 1, 1)).toBe(false);
    expect(inside(card, 446, height - 2)).toBe(false);
    expect(inside(card, 224, height - 1)).toBe(true);
    // Half-covered pixels and more: the card's body and its edge, all inside the cut.
    const { drawn, outside } = await drawnOutside(launcher, card, 128);
    expect(drawn).toBeGreaterThan(0.95 * 448 * height);
    expect(outside).toEqual([]);

    await setCompositing(launcher, true);
    await expect.poll(() => windowShape(launcher, "launcher")).toBeNull();
  } finally {
    await setCompositing(launcher, true);
  }
});
