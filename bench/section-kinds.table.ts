import type { PageFigure } from "./qt-page";

// The section kind benchmarks' table: per template and moment, the p95 of the whole frame and of
// the kind drawer alone in Chromium and in Qt WebEngine, the worst of each beside the targets.

export interface Moment {
  p50: number;
  p95: number;
  kindP50: number;
  kindP95: number;
}

type Engine = PageFigure<Moment | string>[] | string;

const ms = (v: number | undefined) => (v === undefined ? "-" : v.toFixed(1));

export function kindsTable(
  title: string,
  chromium: Engine,
  qt: Engine,
): string {
  const moments = (f: Engine) =>
    new Map(
      typeof f === "string"
        ? []
        : f
            .filter((x) => x.name !== "engine")
            .map((x) => [x.name, x.value as Moment]),
    );
  const [c, q] = [moments(chromium), moments(qt)];
  const names = [...(c.size ? c : q).keys()];
  const pair = (frame: number | undefined, kind: number | undefined) =>
    `${ms(frame).padStart(6)} ${ms(kind).padStart(6)}`.padEnd(16);
  const cell = (f: Map<string, Moment>, n: string) =>
    pair(f.get(n)?.p95, f.get(n)?.kindP95);
  const worst = (f: Map<string, Moment>) =>
    f.size
      ? pair(
          Math.max(...[...f.values()].map((m) => m.p95)),
          Math.max(...[...f.values()].map((m) => m.kindP95)),
        )
      : pair(undefined, undefined);
  const engine = (f: Engine) =>
    typeof f === "string"
      ? "-"
      : String(f.find((x) => x.name === "engine")?.value);
  const out = [
    title,
    `${"template @ s".padEnd(18)}${"Chromium".padEnd(16)}${"Qt WebEngine".padEnd(16)}`,
    `${"".padEnd(18)}${"frame   kind".padEnd(16)}${"frame   kind".padEnd(16)}`,
    ...names.map((n) => `${n.padEnd(18)}${cell(c, n)}${cell(q, n)}`),
    `${"worst".padEnd(18)}${worst(c)}${worst(q)}target: frame <= 33 ms, kind <= 12 ms`,
    `engines: Chromium ${engine(chromium)}, Qt WebEngine ${engine(qt)}`,
  ];
  if (typeof chromium === "string") out.push(`Chromium: ${chromium}`);
  if (typeof qt === "string") out.push(`Qt WebEngine: ${qt}`);
  return out.join("\n");
}

/** The page's query from the run's narrowing variables. */
export function benchQuery(): URLSearchParams {
  const query = new URLSearchParams();
  if (process.env.PELKO_BENCH_FRAMES)
    query.set("frames", process.env.PELKO_BENCH_FRAMES);
  if (process.env.PELKO_BENCH_ONLY)
    query.set("only", process.env.PELKO_BENCH_ONLY);
  if (process.env.PELKO_BENCH_PATCH)
    query.set("patch", process.env.PELKO_BENCH_PATCH);
  return query;
}
