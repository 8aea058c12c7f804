// The reference webcam take: a presenter at a desk who sways, talks and blinks, with a wall clock
// whose hand turns, drawn from t alone.
import { hash01 } from "../../base/hash";
import type { Ctx2D } from "../../render/types";

export const WEBCAM_W = 640;
export const WEBCAM_H = 360;

/** Paints the webcam frame at video time t on a width × height context (640 × 360 by default). */
export function paintReferenceWebcam(g: Ctx2D, t: number, width = WEBCAM_W, height = WEBCAM_H): void {
  g.save();
  g.setTransform(width / WEBCAM_W, 0, 0, height / WEBCAM_H, 0, 0);
  const wall = g.createLinearGradient(0, 0, 0, WEBCAM_H);
  wall.addColorStop(0, "#6d8a96");
  wall.addColorStop(1, "#3c5561");
  g.fillStyle = wall;
  g.fillRect(0, 0, WEBCAM_W, WEBCAM_H);

  // The clock: one turn a minute.
  g.fillStyle = "#f1f5f9";
  g.beginPath();
  g.arc(110, 90, 40, 0, Math.PI * 2);
  g.fill();
  g.strokeStyle = "#1f2937";
  g.lineWidth = 4;
  g.beginPath();
  const a = (t / 60) * Math.PI * 2 - Math.PI / 2;
  g.moveTo(110, 90);
  g.lineTo(110 + 32 * Math.cos(a), 90 + 32 * Math.sin(a));
  g.stroke();
  g.fillStyle = "#2f7d4f";
  g.beginPath();
  g.ellipse(540, 250, 42, 80, 0.2 + 0.05 * Math.sin(t * 0.7), 0, Math.PI * 2);
  g.fill();

  // The presenter leans a little from side to side.
  const sway = 14 * Math.sin(t * 0.9) + 5 * Math.sin(t * 2.3);
  const nod = 4 * Math.sin(t * 1.7);
  const x = 320 + sway;
  g.fillStyle = "#c0392b";
  g.beginPath();
  g.ellipse(320 + sway * 0.5, 390, 150, 110, 0, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = "#e0ac83";
  g.fillRect(x - 24, 220 + nod, 48, 60);
  g.beginPath();
  g.ellipse(x, 170 + nod, 62, 78, sway * 0.004, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = "#3b2418";
  g.beginPath();
  g.ellipse(x, 120 + nod, 66, 40, 0, Math.PI, Math.PI * 2);
  g.fill();
  // Eyes close for 0.15 s every 3.7 s; the mouth opens with the syllables.
  const blink = t % 3.7 < 0.15;
  g.fillStyle = "#1b1b1b";
  for (const ex of [x - 22, x + 22]) {
    g.beginPath();
    g.ellipse(ex, 170 + nod, 6, blink ? 1 : 6, 0, 0, Math.PI * 2);
    g.fill();
  }
  const syllable = Math.floor(t * 6);
  const open = hash01(syllable) * (0.5 + 0.5 * Math.sin(((t * 6) % 1) * Math.PI));
  g.fillStyle = "#7f1d1d";
  g.beginPath();
  g.ellipse(x, 212 + nod, 16, 2 + 10 * open, 0, 0, Math.PI * 2);
  g.fill();
  g.restore();
}
