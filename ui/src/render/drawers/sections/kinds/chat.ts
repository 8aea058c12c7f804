// Chat: message bubbles arriving one by one, the other side typing before each of theirs.
import { easeOutBack, easeOutCubic } from "../../../../base/easing";
import { clamp01 } from "../../../../base/math";
import { roundRectPath } from "../../../text/path";
import { wrapText } from "../../../text/wrap";
import type { Ctx2D } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { drawAvatar } from "../media";
import { sectionState } from "../state";
import { contrastColour, isLightPalette, mulAlpha, rgba, sectionFont } from "../util";
import { mediaPicture, progress } from "./common";
import { withEmoji } from "./emoji";

export interface ChatMessage {
  mine: boolean;
  text: string;
}

const MINE = new Set(["me", "you", "right"]);

/** A line's speaker and text: "me", "you" or "right" before the first "|" is the user's side. */
export function parseChatLine(line: string): ChatMessage {
  const bar = line.indexOf("|");
  if (bar < 0) return { mine: false, text: line.trim() };
  const fields = line.split("|").map((f) => f.trim());
  return { mine: MINE.has(fields[0].toLowerCase()), text: fields.slice(1).join(" | ") };
}

/** When message i of n arrives, in content seconds. */
export const chatArrival = (i: number, n: number, duration: number): number =>
  0.3 + i * Math.max(0.7, (Math.max(1, Number.isFinite(duration) ? duration : 1) - 1.2) / Math.max(1, n));

/** What a message's slot shows at content time c: the bubble (with its pop-in), the typing pill, or nothing. */
export function chatSlotAt(
  message: ChatMessage,
  arrival: number,
  c: number,
): { state: "bubble"; q: number } | { state: "typing"; alpha: number } | { state: "none" } {
  if (c >= arrival) return { state: "bubble", q: clamp01((c - arrival) / 0.35) };
  if (!message.mine && c >= arrival - 0.45) return { state: "typing", alpha: clamp01((c - (arrival - 0.45)) / 0.1) };
  return { state: "none" };
}

export const drawChat: KindDrawer = (ctx, W, _H, s, palette, c, box, env) => {
  const R = sectionState.R;
  const colW = sectionState.portrait ? box.w : Math.min(box.w, 0.56 * W);
  const left = W / 2 - colW / 2;
  let top = box.y;
  if (s.title) {
    const ar = 0.035 * R;
    const ns = 0.032 * R;
    const f = easeOutCubic(progress(c, 0, 0.5));
    if (f > 0) {
      ctx.save();
      mulAlpha(ctx, f);
      drawAvatar(ctx, mediaPicture(env, s, 0), W / 2, top + ar, ar, palette, s.title);
      ctx.font = sectionFont(700, ns, s.font);
      ctx.textAlign = "center";
      ctx.fillStyle = palette.text;
      ctx.fillText(s.title, W / 2, top + 2 * ar + 0.9 * ns);
      ctx.fillStyle = rgba(palette.text, 0.12);
      ctx.fillRect(left, Math.round(top + 2 * ar + 1.9 * ns), colW, 1);
      ctx.restore();
    }
    top += 2 * ar + 1.9 * ns + 0.6 * ns;
  }
  const m = 0.036 * R;
  const pad = 0.75 * m;
  const gap = 0.55 * m;
  const font = withEmoji(sectionFont(500, m, s.font));
  ctx.font = font;
  const messages = s.items.filter((l) => l.trim() !== "").map(parseChatLine);
  const n = messages.length;
  const laid = messages.map((msg, i) => {
    const lines = wrapText(ctx, msg.text, 0.72 * colW - 2 * pad);
    const w = Math.max(...lines.map((l) => ctx.measureText(l).width)) + 2 * pad;
    return { msg, lines, w, h: lines.length * 1.3 * m + 1.4 * pad, slot: chatSlotAt(msg, chatArrival(i, n, s.duration), c) };
  });
  const shown = laid.filter((l) => l.slot.state !== "none");
  const total = shown.reduce((sum, l) => sum + l.h, 0) + gap * Math.max(0, shown.length - 1);
  const space = box.y + box.h - top;
  let y = top - Math.max(0, total - space);
  const light = isLightPalette(palette);
  const [theirs, theirInk] = light ? ["#e9e9eb", "#141414"] : ["#3a3a3c", "#f2f2f4"];
  ctx.save();
  if (s.title) {
    // Older messages scroll away under the header.
    ctx.beginPath();
    ctx.rect(0, top - 0.3 * m, W, 1e6);
    ctx.clip();
  }
  for (const { msg, lines, w, h, slot } of shown) {
    const bx = msg.mine ? left + colW - w : left;
    if (slot.state === "typing") drawTyping(ctx, bx, y + h - 1.5 * m, m, theirs, theirInk, slot.alpha, c);
    else if (slot.state === "bubble" && slot.q > 0) {
      const b = easeOutBack(slot.q);
      const [ox, oy] = [msg.mine ? bx + w : bx, y + h];
      ctx.save();
      mulAlpha(ctx, clamp01(2 * slot.q));
      ctx.translate(ox, oy);
      ctx.scale(b, b);
      ctx.translate(-ox, -oy);
      const fill = msg.mine ? palette.accent : theirs;
      bubble(ctx, bx, y, w, h, 0.9 * m, msg.mine, fill);
      ctx.font = font;
      ctx.textAlign = "left";
      ctx.fillStyle = msg.mine ? contrastColour(palette.accent) : theirInk;
      lines.forEach((line, k) => ctx.fillText(line, bx + pad, y + 0.7 * pad + (k + 0.5) * 1.3 * m));
      ctx.restore();
    }
    y += h + gap;
  }
  ctx.restore();
};

/** A rounded bubble with a small tail curving out of its bottom corner on the speaker's side. */
function bubble(ctx: Ctx2D, x: number, y: number, w: number, h: number, r: number, mine: boolean, fill: string): void {
  roundRectPath(ctx, x, y, w, h, r);
  ctx.fillStyle = fill;
  ctx.fill();
  const m = r / 0.9;
  const [edge, dir] = mine ? [x + w, 1] : [x, -1];
  const b = y + h;
  ctx.beginPath();
  ctx.moveTo(edge - dir * 0.15 * m, b - 0.9 * m);
  ctx.quadraticCurveTo(edge - dir * 0.05 * m, b - 0.15 * m, edge + dir * 0.35 * m, b);
  ctx.quadraticCurveTo(edge - dir * 0.3 * m, b + 0.02 * m, edge - dir * 0.8 * m, b - 0.3 * m);
  ctx.closePath();
  ctx.fill();
}

function drawTyping(ctx: Ctx2D, x: number, y: number, m: number, fill: string, ink: string, alpha: number, c: number): void {
  if (!(alpha > 0)) return;
  ctx.save();
  mulAlpha(ctx, alpha);
  const [w, h] = [2.6 * m, 1.5 * m];
  roundRectPath(ctx, x, y, w, h, h / 2);
  ctx.fillStyle = fill;
  ctx.fill();
  const base = ctx.globalAlpha;
  for (let k = 0; k < 3; k++) {
    const hk = 0.5 + 0.5 * Math.sin(7 * c - 1.1 * k);
    ctx.globalAlpha = base * (0.3 + 0.5 * hk);
    ctx.beginPath();
    ctx.arc(x + w / 2 + (k - 1) * 0.55 * m, y + h / 2 - 0.12 * m * hk, 0.17 * m, 0, 2 * Math.PI);
    ctx.fillStyle = ink;
    ctx.fill();
  }
  ctx.restore();
}
