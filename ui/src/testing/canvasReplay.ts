// Replays a recording context's log to tell the alpha, font and filter each draw ran with, and
// checks the log for values a real canvas would ignore or reject.
import type { Call } from "./recordingContext";

export interface Drawn {
  name: string;
  args: unknown[];
  alpha: number;
  font: string;
  filter: string;
  fillStyle: unknown;
}

const DRAWS = new Set(["fillText", "strokeText", "fill", "stroke", "fillRect", "strokeRect", "drawImage", "clearRect"]);

/** Every draw call with the state it ran in. */
export function replayDraws(calls: readonly Call[]): Drawn[] {
  type S = { alpha: number; font: string; filter: string; fillStyle: unknown };
  let s: S = { alpha: 1, font: "10px sans-serif", filter: "none", fillStyle: "#000000" };
  const stack: S[] = [];
  const out: Drawn[] = [];
  for (const c of calls) {
    if (c.name === "save") stack.push({ ...s });
    else if (c.name === "restore") s = stack.pop() ?? s;
    else if (c.name === "globalAlpha=") s.alpha = Number(c.args[0]);
    else if (c.name === "font=") s.font = String(c.args[0]);
    else if (c.name === "filter=") s.filter = String(c.args[0]);
    else if (c.name === "fillStyle=") s.fillStyle = c.args[0];
    else if (DRAWS.has(c.name)) out.push({ name: c.name, args: c.args, ...s });
  }
  return out;
}

const FONT = /^(italic )?(\d+) (\d+(?:\.\d+)?)px /;

/** What in the log a canvas would ignore (keeping an older value) or throw on. */
export function canvasFaults(calls: readonly Call[]): string[] {
  const faults: string[] = [];
  for (const c of calls) {
    const numbers = c.args.filter((a): a is number => typeof a === "number");
    if (numbers.some((n) => Number.isNaN(n))) faults.push(`${c.name} with NaN`);
    if (c.name === "globalAlpha=" && !(numbers[0] >= 0 && numbers[0] <= 1)) faults.push(`globalAlpha ${String(c.args[0])}`);
    if (c.name === "font=") {
      const m = FONT.exec(String(c.args[0]));
      if (!m || Number(m[2]) < 1 || Number(m[2]) > 1000) faults.push(`font ${String(c.args[0])}`);
    }
    if ((c.name === "arc" || c.name === "ellipse") && numbers[2] < 0) faults.push(`${c.name} radius ${numbers[2]}`);
    if (c.name === "createRadialGradient" && (numbers[2] < 0 || numbers[5] < 0)) faults.push("radial gradient radius below 0");
    if (c.name === "arcTo" && numbers[4] < 0) faults.push(`arcTo radius ${numbers[4]}`);
    if (c.name === "shadowBlur=" && !(numbers[0] >= 0)) faults.push(`shadowBlur ${String(c.args[0])}`);
    if (c.name === "lineWidth=" && !(numbers[0] > 0)) faults.push(`lineWidth ${String(c.args[0])}`);
    if ((c.name === "fillStyle=" || c.name === "strokeStyle=" || c.name === "shadowColor=") && typeof c.args[0] === "string")
      if (/NaN|undefined/.test(c.args[0])) faults.push(`${c.name} ${c.args[0]}`);
    if (c.name === "filter=" && /NaN|-\d/.test(String(c.args[0]))) faults.push(`filter ${String(c.args[0])}`);
  }
  return faults;
}
