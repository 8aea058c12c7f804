// The reference recording's screen: a dashboard page that is never still (a scrolling activity
// list, live charts, a spinner, a moving sidebar highlight, the typed name, the pressed button),
// drawn from t alone, so any frame can be painted again exactly. It writes no text, so its pixels
// do not depend on the machine's fonts; fine lines and small blocks stand for text and make
// blurs and zooms show.
import { hash01 } from "../../base/hash";
import type { Ctx2D } from "../../render/types";
import {
  CLICK_HOLD_S,
  REFERENCE_H,
  REFERENCE_W,
  TYPED_TEXT,
  TYPE_START_S,
  TYPE_STEP_S,
  referenceBoxes as B,
  referenceClicks,
  type Box,
} from "./layout";

function rounded(g: Ctx2D, b: Box, r: number, fill: string): void {
  g.fillStyle = fill;
  g.beginPath();
  g.roundRect(b.x, b.y, b.w, b.h, r);
  g.fill();
}

/** A line of "text": words as blocks whose widths come from the seed. */
function textLine(g: Ctx2D, x: number, y: number, width: number, height: number, seed: number, fill: string): void {
  g.fillStyle = fill;
  let at = x;
  for (let i = 0; at < x + width; i++) {
    const word = 18 + 60 * hash01(seed * 31.7 + i * 3.1);
    g.fillRect(at, y, Math.min(word, x + width - at), height);
    at += word + 9;
  }
}

function wallpaper(g: Ctx2D, t: number): void {
  const sky = g.createLinearGradient(0, 0, REFERENCE_W, REFERENCE_H);
  sky.addColorStop(0, "#1d3557");
  sky.addColorStop(1, "#457b9d");
  g.fillStyle = sky;
  g.fillRect(0, 0, REFERENCE_W, REFERENCE_H);
  // Fine diagonal hatching that drifts: the detail a blur or a zoom visibly changes.
  g.strokeStyle = "rgba(255,255,255,0.12)";
  g.lineWidth = 1;
  g.beginPath();
  const shift = (t * 12) % 16;
  for (let d = -REFERENCE_H; d < REFERENCE_W; d += 16) {
    g.moveTo(d + shift, 0);
    g.lineTo(d + shift + REFERENCE_H, REFERENCE_H);
  }
  g.stroke();
}

function chrome(g: Ctx2D, t: number): void {
  const w = B.window;
  rounded(g, w, 14, "#f4f6fa");
  g.fillStyle = "#d9dee8";
  g.beginPath();
  g.roundRect(w.x, w.y, w.w, 44, [14, 14, 0, 0]);
  g.fill();
  ["#ff5f57", "#febc2e", "#28c840"].forEach((c, i) => {
    g.fillStyle = c;
    g.beginPath();
    g.arc(w.x + 26 + 22 * i, w.y + 22, 7, 0, Math.PI * 2);
    g.fill();
  });
  rounded(g, { x: 760, y: w.y + 10, w: 400, h: 24 }, 12, "#ffffff");
  textLine(g, 790, w.y + 18, 220, 8, 1, "#9aa3b5");

  const s = B.sidebar;
  g.fillStyle = "#1f2a44";
  g.beginPath();
  g.roundRect(s.x, s.y, s.w, s.h, [0, 0, 0, 14]);
  g.fill();
  rounded(g, { x: s.x + 24, y: s.y + 24, w: 120, h: 28 }, 6, "#3b82f6");
  // The highlight glides to the next item every five seconds.
  const step = t / 5;
  const eased = Math.floor(step) + Math.min(1, (step % 1) / 0.12);
  const active = eased % 8;
  rounded(g, { x: s.x + 12, y: s.y + 92 + 56 * active, w: s.w - 24, h: 44 }, 8, "#33456e");
  for (let i = 0; i < 8; i++) {
    g.fillStyle = "#8ea2c8";
    g.fillRect(s.x + 30, s.y + 108 + 56 * i, 14, 14);
    textLine(g, s.x + 58, s.y + 110 + 56 * i, 120 + 50 * hash01(i + 5), 9, i + 40, "#c8d3ea");
  }
}

function header(g: Ctx2D, t: number): void {
  g.fillStyle = "#111827";
  g.fillRect(370, 112, 360, 26);
  textLine(g, 370, 150, 520, 9, 7, "#9aa3b5");
  rounded(g, { x: 1380, y: 110, w: 360, h: 44 }, 22, "#ffffff");
  g.strokeStyle = "#d5dbe6";
  g.lineWidth = 2;
  g.stroke();
  // A spinner that never stops.
  g.strokeStyle = "#3b82f6";
  g.lineWidth = 5;
  g.lineCap = "round";
  g.beginPath();
  const a = t * 4;
  g.arc(1790, 132, 16, a, a + 4.2);
  g.stroke();
  g.lineCap = "butt";
}

function statCards(g: Ctx2D, t: number): void {
  for (let i = 0; i < 4; i++) {
    const card = { x: 370 + i * 370, y: 200, w: 340, h: 140 };
    rounded(g, card, 12, "#ffffff");
    textLine(g, card.x + 24, card.y + 24, 140, 9, 60 + i, "#9aa3b5");
    g.fillStyle = ["#111827", "#0f766e", "#9333ea", "#c2410c"][i];
    g.fillRect(card.x + 24, card.y + 48, 90 + 40 * hash01(i * 9.1), 30);
    // A sparkline scrolling left.
    g.strokeStyle = ["#3b82f6", "#14b8a6", "#a855f7", "#f97316"][i];
    g.lineWidth = 3;
    g.beginPath();
    for (let k = 0; k <= 24; k++) {
      const x = card.x + 160 + k * 7;
      const y = card.y + 100 - 22 * (0.5 + 0.5 * Math.sin(k * 0.6 + t * (1.2 + 0.3 * i) + i));
      if (k === 0) g.moveTo(x, y);
      else g.lineTo(x, y);
    }
    g.stroke();
  }
}

function chart(g: Ctx2D, t: number): void {
  const c = B.chart;
  rounded(g, c, 12, "#ffffff");
  textLine(g, c.x + 24, c.y + 22, 220, 10, 80, "#374151");
  g.strokeStyle = "#e5e7eb";
  g.lineWidth = 1;
  g.beginPath();
  for (let k = 0; k <= 6; k++) {
    const y = c.y + 80 + k * 40 + 0.5;
    g.moveTo(c.x + 24, y);
    g.lineTo(c.x + c.w - 24, y);
  }
  g.stroke();
  const base = c.y + 320;
  for (let i = 0; i < 12; i++) {
    const h = 40 + 190 * (0.5 + 0.5 * Math.sin(t * 0.8 + i * 0.7)) * (0.6 + 0.4 * hash01(i + 0.5));
    g.fillStyle = i % 3 === 0 ? "#3b82f6" : i % 3 === 1 ? "#60a5fa" : "#93c5fd";
    g.fillRect(c.x + 40 + i * 62, base - h, 40, h);
  }
  // A trend line running over the bars.
  g.strokeStyle = "#ef4444";
  g.lineWidth = 3;
  g.beginPath();
  for (let k = 0; k <= 60; k++) {
    const x = c.x + 30 + k * 12.8;
    const y = c.y + 170 + 50 * Math.sin(k * 0.25 - t * 1.5) + 20 * Math.sin(k * 0.9 + t * 0.4);
    if (k === 0) g.moveTo(x, y);
    else g.lineTo(x, y);
  }
  g.stroke();
}

/** Characters of the name field typed by t. */
export function typedCount(t: number): number {
  if (t < TYPE_START_S) return 0;
  return Math.min(TYPED_TEXT.length, Math.floor((t - TYPE_START_S) / TYPE_STEP_S) + 1);
}

function form(g: Ctx2D, t: number): void {
  const f = B.form;
  rounded(g, f, 12, "#ffffff");
  textLine(g, f.x + 30, f.y + 24, 200, 10, 90, "#374151");
  for (const [field, seed] of [
    [B.email, 91],
    [B.name, 92],
  ] as const) {
    textLine(g, field.x, field.y - 22, 110, 8, seed, "#9aa3b5");
    rounded(g, field, 8, "#f9fafb");
    g.strokeStyle = field === B.name && t >= 22.6 ? "#3b82f6" : "#d1d5db";
    g.lineWidth = 2;
    g.stroke();
  }
  // The address to be hidden: dense, high-contrast glyph blocks.
  g.fillStyle = "#111827";
  for (let i = 0; i < 34; i++) {
    const glyph = 6 + 7 * hash01(i * 1.7 + 3);
    g.fillRect(B.email.x + 16 + i * 14.5, B.email.y + 17 + 6 * hash01(i + 0.3), glyph, 16 - 4 * hash01(i + 9));
  }
  // The typed name: one block per character, a gap for a blank, and a blinking caret.
  let x = B.name.x + 16;
  const n = typedCount(t);
  g.fillStyle = "#111827";
  for (let i = 0; i < n; i++) {
    const ch = TYPED_TEXT[i];
    if (ch !== " ") g.fillRect(x, B.name.y + (ch === ch.toUpperCase() ? 13 : 19), 12, ch === ch.toUpperCase() ? 24 : 18);
    x += 16;
  }
  if (t >= 22.6 && Math.floor(t * 2) % 2 === 0) g.fillRect(x + 2, B.name.y + 11, 2, 28);

  const pressed = referenceClicks.some((c) => t >= c && t < c + CLICK_HOLD_S);
  const saved = t >= 5.7 && t < 9;
  rounded(g, B.button, 10, pressed ? "#c2410c" : saved ? "#16a34a" : "#ff5a36");
  g.fillStyle = "#ffffff";
  g.fillRect(B.button.x + 60, B.button.y + 24, 80, 12);
  textLine(g, f.x + 260, B.button.y + 26, 300, 8, 93, "#9aa3b5");
}

function activity(g: Ctx2D, t: number): void {
  const l = B.list;
  rounded(g, l, 12, "#ffffff");
  g.save();
  g.beginPath();
  g.rect(l.x, l.y + 12, l.w, l.h - 24);
  g.clip();
  // The feed scrolls up by 30 pixels a second; every row is fixed by its index.
  const rowH = 52;
  const offset = t * 30;
  const first = Math.floor(offset / rowH);
  for (let r = first; r < first + 7; r++) {
    const y = l.y + 16 + r * rowH - offset;
    g.fillStyle = `hsl(${Math.floor(360 * hash01(r + 0.25))}, 65%, 55%)`;
    g.beginPath();
    g.arc(l.x + 40, y + 22, 16, 0, Math.PI * 2);
    g.fill();
    textLine(g, l.x + 72, y + 10, 260 + 400 * hash01(r + 0.75), 9, r + 200, "#374151");
    textLine(g, l.x + 72, y + 28, 180 + 300 * hash01(r + 0.6), 7, r + 300, "#9aa3b5");
    g.fillStyle = "#eef2f7";
    g.fillRect(l.x + 24, y + rowH - 1, l.w - 48, 1);
  }
  g.restore();
}

/**
 * Paints the reference screen at video time t on a width × height context (the picture's own
 * size, 1920 × 1080, unless a test wants it smaller; the page keeps its proportions).
 */
export function paintReferencePicture(g: Ctx2D, t: number, width = REFERENCE_W, height = REFERENCE_H): void {
  g.save();
  g.setTransform(width / REFERENCE_W, 0, 0, height / REFERENCE_H, 0, 0);
  wallpaper(g, t);
  chrome(g, t);
  header(g, t);
  statCards(g, t);
  chart(g, t);
  form(g, t);
  activity(g, t);
  g.restore();
}
