// The code window: a snippet typed grapheme by grapheme into a dark editor window.
import { easeOutCubic } from "../../../../base/easing";
import { graphemes } from "../../../../base/graphemes";
import { roundRectPath } from "../../../text/path";
import { fillGlowText } from "../../../text/glow";
import type { KindDrawer } from "../drawSection";
import { sectionEntrance } from "../motion";
import { sectionState } from "../state";
import { mulAlpha, sectionFont } from "../util";
import { progress } from "./common";
import { codeColours, highlightCode } from "./highlight";

export const codeWindowColours = {
  body: "#14161c",
  bar: "#1e2129",
  buttons: ["#ff5f57", "#febc2e", "#28c840"],
  fileName: "rgba(255,255,255,0.55)",
  lineNumbers: "rgba(255,255,255,0.25)",
} as const;

export function codeLines(body: string): string[] {
  return body.split(/\r?\n/);
}

export interface Typed {
  /** The shown part of each line; lines not yet reached are absent. */
  shown: string[];
  /** The line the typing position is on, or -1 once everything is typed. */
  caretLine: number;
}

/**
 * What is typed of the lines after `count` characters, a character being a grapheme and each
 * line break one more.
 */
export function typedLines(lines: readonly string[], count: number): Typed {
  const shown: string[] = [];
  let left = Math.max(0, count);
  for (let l = 0; l < lines.length; l++) {
    const chars = graphemes(lines[l]);
    const take = Math.min(left, chars.length);
    shown.push(chars.slice(0, take).join(""));
    left -= take;
    if (take < chars.length) return { shown, caretLine: l };
    if (l === lines.length - 1) break;
    if (left === 0) return { shown, caretLine: l };
    left -= 1;
  }
  return { shown, caretLine: -1 };
}

/** Characters to type: every line's graphemes and one for each line break. */
export function typingTotal(lines: readonly string[]): number {
  return lines.reduce((n, l) => n + graphemes(l).length, 0) + Math.max(0, lines.length - 1);
}

/** How many characters are shown at content time c of a section `duration` long. */
export function typedCount(lines: readonly string[], c: number, duration: number): number {
  const total = typingTotal(lines);
  return Math.floor(easeOutCubic(progress(c, 0.3, Math.max(0.5, 0.55 * duration))) * total);
}

export const drawCode: KindDrawer = (ctx, W, H, s, palette, c, B) => {
  const R = sectionState.R;
  const lines = codeLines(s.body);
  const n = lines.length;
  const h = Math.max(0, Math.min(0.04 * R, (0.7 * B.h) / Math.max(4, n) / 1.5));
  const w = 0.9 * B.w;
  const wh = Math.min(B.h, 1.5 * h * n + 4.5 * h);
  const key = s.anim === "typewriter" || s.anim === "letters" ? "rise" : s.anim;
  const st = sectionEntrance(key, progress(c, 0, 0.6), 0.08 * R);
  if (!(st.alpha > 0.003) || !(h > 0)) return;
  const x = (W - w) / 2 + st.dx;
  const y = (H - wh) / 2 + st.dy;
  ctx.save();
  mulAlpha(ctx, st.alpha);

  ctx.save();
  ctx.shadowColor = "rgba(0,0,0,0.4)";
  ctx.shadowBlur = 0.05 * R;
  ctx.shadowOffsetY = 0.015 * R;
  roundRectPath(ctx, x, y, w, wh, 0.6 * h);
  ctx.fillStyle = codeWindowColours.body;
  ctx.fill();
  ctx.restore();
  const bar = 1.9 * h;
  ctx.save();
  roundRectPath(ctx, x, y, w, wh, 0.6 * h);
  ctx.clip();
  ctx.fillStyle = codeWindowColours.bar;
  ctx.fillRect(x, y, w, Math.min(bar, wh));
  ctx.restore();
  codeWindowColours.buttons.forEach((colour, k) => {
    ctx.beginPath();
    ctx.arc(x + 0.9 * h + 0.85 * h * k, y + bar / 2, 0.26 * h, 0, 2 * Math.PI);
    ctx.fillStyle = colour;
    ctx.fill();
  });
  if (s.title) {
    ctx.font = sectionFont(600, 0.8 * h, "manrope");
    ctx.textAlign = "center";
    ctx.fillStyle = codeWindowColours.fileName;
    ctx.fillText(s.title, x + w / 2, y + bar / 2);
  }

  const typing = s.anim === "typewriter";
  const typed = typing ? typedLines(lines, typedCount(lines, c, s.duration)) : { shown: lines, caretLine: -1 };
  ctx.textAlign = "left";
  typed.shown.forEach((text, l) => {
    const ly = y + bar + 1.1 * h + 1.5 * h * l;
    const fade = typing ? 1 : easeOutCubic(progress(c, 0.4 + 0.12 * l, 0.4));
    if (!(fade > 0)) return;
    ctx.save();
    mulAlpha(ctx, fade);
    ctx.font = sectionFont(500, 0.8 * h, "mono");
    ctx.fillStyle = codeWindowColours.lineNumbers;
    ctx.fillText(String(l + 1).padStart(2, " "), x + 0.8 * h, ly);
    ctx.font = sectionFont(500, h, "mono");
    let cx = x + 2.6 * h;
    for (const run of highlightCode(text)) {
      const colour = codeColours[run.mark];
      fillGlowText(ctx, run.text, cx, ly, colour, 0, colour, 0, h);
      cx += ctx.measureText(run.text).width;
    }
    if (l === typed.caretLine && Math.floor(3 * c) % 2 === 0) {
      ctx.fillStyle = palette.accent;
      ctx.fillRect(cx, ly - h / 2, Math.max(1.5, 0.08 * h), h);
    }
    ctx.restore();
  });
  ctx.restore();
};
