// Pointer, pointer-effect and keystroke scenes for the golden frames and the browser probes.
import { defaultCursorFx, type CursorFx } from "../../src/model/cursorFx";
import { defaultStyle, type KeystrokeStyle } from "../../src/model/style";
import { cursorStyleCatalogue, drawCursor, type CursorImage, type CursorPaint } from "../../src/render/drawers/cursor";
import {
  clickGrowFactor,
  drawClickEffects,
  drawEchoes,
  drawUnderPointerEffects,
  type CursorFxFrame,
} from "../../src/render/drawers/cursorFx";
import { drawKeystrokes } from "../../src/render/drawers/keystrokes";
import type { PointerKey, PointerTrack } from "../../src/render/types";

/** A small picture with its hotspot at the centre: a ring around a dot. */
function customPicture(): CursorImage {
  const canvas = new OffscreenCanvas(32, 32);
  const ctx = canvas.getContext("2d")!;
  ctx.strokeStyle = "#ff3d7f";
  ctx.lineWidth = 4;
  ctx.beginPath();
  ctx.arc(16, 16, 12, 0, Math.PI * 2);
  ctx.stroke();
  ctx.fillStyle = "#ff3d7f";
  ctx.fillRect(14, 14, 4, 4);
  return { source: canvas, width: 32, height: 32, hotX: 0.5, hotY: 0.5 };
}

const PAINT: CursorPaint = { fill: "#ff6b6b", outline: "#1b2a4a" };

/** Each style in a column; rows: normal, pressed, painted, painted and pressed. */
export function cursors(ctx: CanvasRenderingContext2D, width: number, height: number): void {
  ctx.fillStyle = "#6b7686";
  ctx.fillRect(0, 0, width, height);
  const picture = customPicture();
  const cell = width / cursorStyleCatalogue.length;
  cursorStyleCatalogue.forEach((style, col) => {
    [false, true].forEach((painted, p) =>
      [false, true].forEach((pressed, q) => {
        const row = p * 2 + q;
        // The picture's hotspot is its centre; the glyphs' is their tip.
        const [hx, hy] = style.key === "custom" ? [cell / 2, 32] : [18, 12];
        drawCursor(ctx, style.key, painted ? PAINT : null, col * cell + hx, row * 64 + hy, 32, pressed, picture);
      }),
    );
  });
}

/** The probe: one style drawn red without an outline at (100, 100), size 96, on a clear canvas. */
export function probeCursor(ctx: CanvasRenderingContext2D, style: string, pressed: boolean): void {
  drawCursor(ctx, style, { fill: "#ff0000", outline: "rgba(0,0,0,0)" }, 100, 100, 96, pressed, null);
}

// The fixture track: the pointer glides right and up for a second, clicks where it stops, rests.
function fixtureTrack(): PointerTrack {
  const n = 301;
  const t = new Float64Array(n);
  const x = new Float64Array(n);
  const y = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    t[i] = i / 100;
    const f = Math.min(1, t[i]);
    const ease = f * f * (3 - 2 * f);
    x[i] = 24 + 80 * ease;
    y[i] = 70 - 36 * ease + Math.sin(f * Math.PI) * 10;
  }
  return { t, x, y, buttons: new Uint8Array(n), clicks: [{ t: 1, x: 104, y: 34, button: 0 }], keys: [] };
}

const EFFECTS: (keyof CursorFx)[] = [
  "comet",
  "halo",
  "spotlight",
  "ring",
  "echo",
  "sparkles",
  "shadow",
  "ripple",
  "burst",
  "grow",
];
const FX_TIMES = [0.55, 1.08];

/** Each effect alone in a 128 × 96 cell, at a moving time (left of each pair) and just after the click. */
export function effects(ctx: CanvasRenderingContext2D, width: number, height: number): void {
  ctx.fillStyle = "#1e2430";
  ctx.fillRect(0, 0, width, height);
  const track = fixtureTrack();
  const cw = 128;
  const ch = 96;
  EFFECTS.forEach((key, e) =>
    FX_TIMES.forEach((t, ti) => {
      const index = e * 2 + ti;
      const x0 = (index % 4) * cw;
      const y0 = Math.floor(index / 4) * ch;
      const fx = defaultCursorFx();
      fx[key].on = true;
      const frame: CursorFxFrame = {
        track,
        t,
        mapX: (v) => x0 + v,
        mapY: (v) => y0 + v,
        k: 1,
        size: 24,
        card: { x: x0, y: y0, w: cw, h: ch },
        color: "#ffd640",
      };
      ctx.save();
      ctx.beginPath();
      ctx.rect(x0 + 1, y0 + 1, cw - 2, ch - 2);
      ctx.fillStyle = "#39465c";
      ctx.fill();
      ctx.clip();
      const pointer = (px: number, py: number, size: number) => drawCursor(ctx, "arrow", null, px, py, size, false, null);
      drawUnderPointerEffects(ctx, fx, frame, (px, py) => pointer(px, py, frame.size));
      drawEchoes(ctx, fx, frame, (px, py, alpha, scale) => {
        ctx.save();
        ctx.globalAlpha *= alpha;
        pointer(px, py, frame.size * scale);
        ctx.restore();
      });
      const p = track.t.length ? { x: frame.mapX(xAt(track, t)), y: frame.mapY(yAt(track, t)) } : null;
      if (p) pointer(p.x, p.y, frame.size * clickGrowFactor(fx, track, t));
      drawClickEffects(ctx, fx, frame);
      ctx.restore();
    }),
  );
}

// The fixture's samples are 10 ms apart, so the nearest one is close enough for the pointer itself.
const xAt = (track: PointerTrack, t: number) => track.x[Math.round(t * 100)];
const yAt = (track: PointerTrack, t: number) => track.y[Math.round(t * 100)];

/** The settings that matter for the mends: a ring thicker than its radius, a ripple of negative size. */
export function outOfRange(ctx: CanvasRenderingContext2D): void {
  const fx = defaultCursorFx();
  fx.ring = { on: true, size: 1, thickness: 40 };
  fx.ripple = { on: true, size: -2, double: true };
  fx.burst = { on: true, count: 12, size: -2 };
  const track = fixtureTrack();
  for (const t of [1.0, 1.02, 1.1, 1.3, 1.6, 1.95]) {
    const frame: CursorFxFrame = {
      track,
      t,
      mapX: (v) => v,
      mapY: (v) => v,
      k: 1,
      size: 24,
      card: { x: 0, y: 0, w: 128, h: 96 },
      color: "#ffd640",
    };
    drawUnderPointerEffects(ctx, fx, frame, null);
    drawClickEffects(ctx, fx, frame);
  }
}

const press = (t: number, key: string, mods = 0): PointerKey => ({ t, key, mods });
const typed = (text: string, start: number): PointerKey[] =>
  [...text].map((ch, i) => press(start + i * 0.05, ch === " " ? "Space" : ch));

/** Rows of 320 × 64 cards: caps in the three themes, then the caption bar and the typewriter. */
export function keystrokes(ctx: CanvasRenderingContext2D, width: number): void {
  const rows: [Partial<KeystrokeStyle>, PointerKey[], number][] = [
    [{ theme: "dark" }, [press(1, "S", 1 | 4)], 1.5],
    [{ theme: "light" }, [press(1, "S", 1 | 4)], 1.5],
    [{ theme: "outline" }, [press(1, "S", 1 | 4)], 1.5],
    [{ mode: "text", textStyle: "bar" }, typed("ship it today", 1), 1.8],
    [{ mode: "text", textStyle: "typewriter" }, typed("git push", 1), 2.1],
  ];
  rows.forEach(([change, keys, t], i) => {
    const y = i * 64;
    // Two flat halves: each theme on a dark and a light ground.
    ctx.fillStyle = "#3a6073";
    ctx.fillRect(0, y, width / 2, 64);
    ctx.fillStyle = "#b9cdbb";
    ctx.fillRect(width / 2, y, width / 2, 64);
    const settings: KeystrokeStyle = { ...defaultStyle().keystrokes, size: 0.42, position: "mc", ...change };
    drawKeystrokes(ctx, keys, t, 0, y, width, 64, settings);
  });
}

/** A caption bar too long for its 160 px card; the newest characters decide its right end. */
export function longBar(ctx: CanvasRenderingContext2D, ending: string): void {
  const keys = typed(`${"a".repeat(30)}${ending}`, 1);
  const settings: KeystrokeStyle = { ...defaultStyle().keystrokes, mode: "text", textStyle: "bar", size: 0.4 };
  drawKeystrokes(ctx, keys, 3, 0, 0, 160, 60, settings);
}
