// The chart's data as the text the user edits: one point per line, "label, value, colour".
import type { ChartPoint } from "../../../model/elements/section";

export function formatChartData(series: readonly ChartPoint[]): string {
  return series.map((p) => [p.label, String(p.value), ...(p.color ? [p.color] : [])].join(", ")).join("\n");
}

/** Lines without a label are dropped; a value that is no number is 0; only a "#" colour is kept. */
export function parseChartData(text: string): ChartPoint[] {
  const points: ChartPoint[] = [];
  for (const line of text.split("\n")) {
    const [label = "", value = "", color = ""] = line.split(",").map((f) => f.trim());
    if (!label) continue;
    const point: ChartPoint = { label, value: parseNumber(value) };
    if (color.startsWith("#")) point.color = color;
    points.push(point);
  }
  return points;
}

/** What a typed number stores: anything that is not a finite number is 0. */
export function parseNumber(text: string): number {
  const n = Number(text.trim());
  return Number.isFinite(n) ? n : 0;
}
