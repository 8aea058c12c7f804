// The picture and people kinds' benchmark inside the page, in Chromium or in Qt WebEngine: each
// template (and a few variants) at its two golden moments at 1920x1080 with decoded pictures 1920
// pixels across, the whole frame and its kind's drawers alone. Figures go out as console lines
// "bench:figure {json}" ({p50, p95, kindP50, kindP95} in ms), then "bench:done".
import type { Section } from "../../ui/src/model/elements/section";
import {
  bench,
  goldenTimes,
  prepare,
  section,
  templateKeys,
} from "../../ui/e2e/render/pictureSections-entry";

const figure = (name: string, value: unknown) =>
  console.log(`bench:figure ${JSON.stringify({ name, value })}`);

const pct = (v: number[], q: number) =>
  [...v].sort((a, b) => a - b)[
    Math.min(v.length - 1, Math.floor(q * v.length))
  ];

/** Each row: its name, the template it draws and the patch laid over the template. */
const rows: [string, string, Partial<Section>][] = [
  ...templateKeys.map((k): [string, string, Partial<Section>] => [k, k, {}]),
  [
    "logos-grey5",
    "logos",
    {
      mediaFit: "contain",
      items: [],
      media: [1, 2, 3, 4, 1].map((n) => ({
        file: `logo${n}.png`,
        kind: "image",
        caption: "",
      })),
    },
  ],
  ["sequence", "gallery", { mediaLayout: "sequence" }],
  ["carousel", "gallery", { mediaLayout: "carousel" }],
  ["phone", "device", { device: "phone" }],
  ["browser", "device", { device: "browser" }],
];

async function runAll(): Promise<void> {
  const query = new URLSearchParams(location.search);
  const frames = Number(query.get("frames")) || 40;
  // Narrowing a run: some rows only, or every section with a patch laid over it.
  const only = query.get("only")?.split(",");
  const patch = JSON.parse(query.get("patch") ?? "{}") as Partial<Section>;
  try {
    // Decoded pictures of 1920 pixels across, as imported screenshots and photos usually are.
    await prepare(4, true);
    figure(
      "engine",
      /Chrome\/[\d.]+/.exec(navigator.userAgent)?.[0] ?? navigator.userAgent,
    );
    for (const [name, key, own] of rows.filter(
      ([n]) => !only || only.includes(n),
    ))
      for (const t of goldenTimes(section(key).duration)) {
        const f = bench(key, { ...own, ...patch }, t, frames);
        figure(`${name}@${t.toFixed(1)}`, {
          p50: pct(f.frameMs, 0.5),
          p95: pct(f.frameMs, 0.95),
          kindP50: pct(f.kindMs, 0.5),
          kindP95: pct(f.kindMs, 0.95),
        });
        // Let the page breathe between templates, as frames do.
        await new Promise((r) => setTimeout(r, 0));
      }
    console.log("bench:done");
  } catch (error) {
    console.log(`bench:fail ${String(error)}`);
  }
}

void runAll();
