import { ringShape, type ShapePiece } from "../base/windowShape";
import { pixelRatio } from "../base/pixelRatio";
import { WebviewWindow, type Position, type Size, type WindowCreationOptions } from "../framework/window";
import { excludeFromCapture } from "./commands";
import type { MonRect } from "./types";

// The four windows the launcher opens while it records: the region picker, the teleprompter, the
// recording border and the countdown. Each is created hidden and placed and shown once the
// program reports it created. Sizes and positions are physical pixels.

/** The part of a web-view window the overlays use. */
export interface OverlayWindow {
  readonly label: string;
  once(name: "created" | "error" | "destroyed", handler: (payload: unknown) => void): void;
  close(): Promise<unknown>;
  show(): Promise<unknown>;
  setFocus(): Promise<unknown>;
  setPosition(position: Position, unit: "physical"): Promise<unknown>;
  setSize(size: Size, unit: "physical"): Promise<unknown>;
  setIgnoreCursorEvents(value: boolean): Promise<unknown>;
  scaleFactor(): Promise<number>;
  setShape(shape: readonly ShapePiece[] | null): Promise<unknown>;
}

/** Where overlay windows come from: the program's, or a test's stand-in. */
export interface WindowLayer {
  find(label: string): Promise<OverlayWindow | null>;
  create(label: string, options: WindowCreationOptions): OverlayWindow;
  exclude(label: string): Promise<void>;
}

export const programWindows: WindowLayer = {
  find: (label) => WebviewWindow.getByLabel(label),
  create: (label, options) => new WebviewWindow(label, options),
  exclude: excludeFromCapture,
};

export interface OverlayOptions {
  /** Receives the texts the launcher shows in its error line. */
  onError?: (text: string) => void;
  windows?: WindowLayer;
}

export const PICKER_LABEL = "picker";
export const PROMPTER_LABEL = "prompter";
export const BORDER_LABEL = "recborder";
export const COUNTDOWN_LABEL = "countdown";

const OVERLAY: WindowCreationOptions = {
  url: "index.html",
  visible: false,
  decorations: false,
  transparent: true,
  shadow: false,
  skipTaskbar: true,
  alwaysOnTop: true,
};

export const PICKER_OPTIONS: WindowCreationOptions = { ...OVERLAY, resizable: false };

// Without a compositor the picker is handed a still of the screen (a blob URL) in its query.
export function pickerOptions(still: string | null): WindowCreationOptions {
  return still ? { ...PICKER_OPTIONS, url: `index.html?still=${encodeURIComponent(still)}` } : PICKER_OPTIONS;
}
export const PROMPTER_OPTIONS: WindowCreationOptions = {
  ...OVERLAY,
  title: "Pelko Prompter",
  width: 560,
  height: 380,
  minWidth: 320,
  minHeight: 180,
  resizable: true,
};
export const COUNTDOWN_OPTIONS: WindowCreationOptions = { ...OVERLAY, resizable: false, focus: false };

// In window mode the border follows the recorded window, whose handle it reads from its URL.
export function borderOptions(hwnd: number | null): WindowCreationOptions {
  const url = hwnd === null ? "index.html" : `index.html?hwnd=${hwnd}`;
  return { ...OVERLAY, url, resizable: false, focus: false };
}

// The border's window: the recorded rectangle, never thinner than 2 pixels.
export function borderSize(rect: MonRect): Size {
  return { width: Math.max(2, rect.width), height: Math.max(2, rect.height) };
}

// The countdown's square, centred on the recorded rectangle.
export function countdownSquare(rect: MonRect): { x: number; y: number; side: number } {
  const side = Math.max(96, Math.round(0.5 * Math.min(rect.width, rect.height)));
  return {
    x: Math.round(rect.x + (rect.width - side) / 2),
    y: Math.round(rect.y + (rect.height - side) / 2),
    side,
  };
}

const nothing = (): void => undefined;

// The shape of a window shown before its page has drawn: it shows none of its undrawn surface
// (the program keeps one pixel of it, so that it draws all the same), and its page reveals it.
export const NOTHING: readonly ShapePiece[] = [{ x: 0, y: 0, width: 0, height: 0 }];

// The steps after creation carry on past a failed one.
const quietly = (step: Promise<unknown>): Promise<void> => step.then(nothing, nothing);

const CREATION_TIMEOUT_MS = 10_000;

function creationTimeoutText(label: string): string {
  return `the window '${label}' was not created within ${CREATION_TIMEOUT_MS / 1000} s`;
}

type Creation = { ok: true } | { ok: false; payload: unknown; timedOut: boolean };

// The outcome may never come (the program's loop held up, a connection lost without a word): the
// creation then fails after a while, and what was made of the window is closed, now or when it
// turns up after all.
function created(window: OverlayWindow): Promise<Creation> {
  return new Promise((resolve) => {
    let done = false;
    const settle = (creation: Creation) => {
      if (done) return false;
      done = true;
      clearTimeout(timer);
      resolve(creation);
      return true;
    };
    const timer = setTimeout(() => {
      if (settle({ ok: false, payload: creationTimeoutText(window.label), timedOut: true })) {
        void quietly(window.close());
      }
    }, CREATION_TIMEOUT_MS);
    window.once("created", () => {
      if (!settle({ ok: true })) void quietly(window.close());
    });
    window.once("error", (payload) => settle({ ok: false, payload, timedOut: false }));
  });
}

async function existing(layer: WindowLayer, label: string): Promise<OverlayWindow | null> {
  return layer.find(label).catch(() => null);
}

async function closeExisting(layer: WindowLayer, label: string): Promise<void> {
  const open = await existing(layer, label);
  if (open) await quietly(open.close());
}

// A window of that label left from before goes first, so the new one can take its label.
async function createFresh(layer: WindowLayer, label: string, options: WindowCreationOptions) {
  await closeExisting(layer, label);
  const window = layer.create(label, options);
  return { window, creation: await created(window) };
}

// The border and the countdown go without a word when the program refuses them, but a creation
// that never ended fails the start: the launcher is not left waiting behind it.
function unlessTimedOut(creation: Creation & { ok: false }): null {
  if (creation.timedOut) throw creation.payload;
  return null;
}

// A see-through window shown before its page has cut it would cover its whole rectangle in black
// on a desktop without a compositor: the opener cuts it first, to the shape its page cuts it to,
// in CSS pixels of the window (physical `width` × `height` at its scale).
async function cutBeforeShown(
  window: OverlayWindow,
  width: number,
  height: number,
  shape: (width: number, height: number) => ShapePiece[],
): Promise<void> {
  const scale = pixelRatio(await window.scaleFactor().catch(() => 1));
  await quietly(window.setShape(shape(Math.round(width / scale), Math.round(height / scale))));
}

/** Closes the overlay with that label when there is one. */
export function closeOverlay(label: string, options: OverlayOptions = {}): Promise<void> {
  return closeExisting(options.windows ?? programWindows, label);
}

/** Covers the chosen monitor with the picker, which then has the focus. */
export async function openRegionPicker(
  monitor: MonRect,
  options: OverlayOptions = {},
  still: string | null = null,
): Promise<OverlayWindow | null> {
  const layer = options.windows ?? programWindows;
  const { window, creation } = await createFresh(layer, PICKER_LABEL, pickerOptions(still));
  if (!creation.ok) {
    options.onError?.(`Picker failed: ${JSON.stringify(creation.payload)}`);
    return null;
  }
  await quietly(window.setPosition({ x: monitor.x, y: monitor.y }, "physical"));
  await quietly(window.setSize({ width: monitor.width, height: monitor.height }, "physical"));
  // Its page gives it back whole once it has drawn the screen under its tint.
  await quietly(window.setShape(NOTHING));
  await quietly(window.show());
  await quietly(window.setFocus());
  return window;
}

/** Opens the teleprompter, or brings back the one already open. */
export async function openTeleprompter(options: OverlayOptions = {}): Promise<OverlayWindow | null> {
  const layer = options.windows ?? programWindows;
  const open = await existing(layer, PROMPTER_LABEL);
  if (open) {
    await quietly(open.show());
    await quietly(open.setFocus());
    return open;
  }
  const window = layer.create(PROMPTER_LABEL, PROMPTER_OPTIONS);
  const creation = await created(window);
  if (!creation.ok) {
    options.onError?.(`Prompter failed: ${JSON.stringify(creation.payload)}`);
    return null;
  }
  // Excluded before it is ever shown, and again once shown, since showing may reset it.
  await quietly(layer.exclude(PROMPTER_LABEL));
  await quietly(window.show());
  await quietly(layer.exclude(PROMPTER_LABEL));
  await quietly(window.setFocus());
  return window;
}

/**
 * Frames the recorded rectangle; clicks pass through it. `hwnd` in window mode, else null.
 * Rejects with the text when the creation timed out.
 */
export async function openRecordingBorder(
  rect: MonRect,
  hwnd: number | null,
  options: OverlayOptions = {},
): Promise<OverlayWindow | null> {
  const layer = options.windows ?? programWindows;
  const { window, creation } = await createFresh(layer, BORDER_LABEL, borderOptions(hwnd));
  if (!creation.ok) return unlessTimedOut(creation);
  try {
    await layer.exclude(BORDER_LABEL);
  } catch (error) {
    options.onError?.(`Border overlay could not be hidden from capture: ${String(error)}`);
  }
  await quietly(window.setIgnoreCursorEvents(true));
  await quietly(window.setPosition({ x: rect.x, y: rect.y }, "physical"));
  const size = borderSize(rect);
  await quietly(window.setSize(size, "physical"));
  await cutBeforeShown(window, size.width, size.height, ringShape);
  await quietly(window.show());
  await quietly(layer.exclude(BORDER_LABEL));
  return window;
}

/**
 * Shows the countdown square in the middle of the recorded rectangle; rejects as the border does.
 * It is shown cut to nothing: its page reveals it once it has drawn.
 */
export async function openCountdown(rect: MonRect, options: OverlayOptions = {}): Promise<OverlayWindow | null> {
  const layer = options.windows ?? programWindows;
  const { window, creation } = await createFresh(layer, COUNTDOWN_LABEL, COUNTDOWN_OPTIONS);
  if (!creation.ok) return unlessTimedOut(creation);
  const square = countdownSquare(rect);
  await quietly(layer.exclude(COUNTDOWN_LABEL));
  await quietly(window.setSize({ width: square.side, height: square.side }, "physical"));
  await quietly(window.setPosition({ x: square.x, y: square.y }, "physical"));
  await quietly(window.setShape(NOTHING));
  await quietly(window.show());
  return window;
}
