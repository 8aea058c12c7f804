import { test } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { figuresInEngines, type PageFigure } from "./qt-page";

type Figure = PageFigure<number | string>;

const ID = "rec-1700000000000";
const loadAverage = () =>
  readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

test("frame sources on the reference recording, in Chromium and in Qt WebEngine", async ({
  page,
}) => {
  const folder = execFileSync(
    join(__dirname, "reference-recording"),
    [process.env.PELKO_REFERENCE ?? ""].filter(Boolean),
    {
      encoding: "utf8",
    },
  ).trim();
  const { bundleModule } = await import("../ui/e2e/support/bundle");
  const { serveMedia } = await import("../ui/e2e/media/server");
  const script = await bundleModule(
    join(__dirname, "frame-sources-entry.ts"),
    "frameSourcesBench",
  );
  const server = await serveMedia(folder, script);
  const query = new URLSearchParams({
    video: server.url(`${ID}.mp4`),
    wav: server.url(`${ID}.mic.wav`),
    frames: process.env.PELKO_BENCH_FRAMES ?? "1800",
    canvas: process.env.PELKO_BENCH_CANVAS ?? "default",
  });
  const url = `${server.origin}/?${query}`;
  try {
    const before = loadAverage();
    const { chromium, qt } = await figuresInEngines<number | string>(page, url);
    const value = (figures: Figure[] | string, name: string) => {
      if (typeof figures === "string") return "-";
      const v = figures.find((f) => f.name === name)?.value;
      return typeof v === "number" ? v.toFixed(1) : (v ?? "-");
    };
    const rows: [string, string, string][] = [
      ["engine (Chrome version)", "engine", ""],
      ["canvas", "canvas", ""],
      ["sequential source", "sequential kind", ""],
      ["sequential open, ms", "sequential open ms", ""],
      [
        "sequential at + draw, fps",
        "sequential fps",
        "target (Qt WebEngine): >= 90 fps, 3x real time",
      ],
      ["  at alone, fps", "at only fps", ""],
      ["  one draw, ms", "draw ms", ""],
      ["  through a bitmap, ms", "draw bitmap ms", ""],
      ["  through WebGL, ms", "draw webgl ms", ""],
      ["seek at + draw, fps", "seek fps", ""],
      ["sharpen, ms per frame", "sharpen ms", ""],
      [
        "  to a VideoFrame read out",
        "sharpen frame ms",
        "as the export takes it",
      ],
      ["recorder's WAV", "wav", ""],
    ];
    const out = [
      "frame sources: reference recording 1920x1080, 30 fps, 60 s; drawn onto a 1920x1080 canvas",
      `${"".padEnd(28)}${"Chromium".padEnd(36)}${"Qt WebEngine".padEnd(36)}`,
      ...rows.map(
        ([label, name, target]) =>
          `${label.padEnd(28)}${String(value(chromium, name)).padEnd(36)}${String(value(qt, name)).padEnd(36)}${target}`,
      ),
    ];
    out.push(
      `load average (1, 5, 15 min): before ${before}, after ${loadAverage()}`,
    );
    if (typeof chromium === "string") out.push(`Chromium: ${chromium}`);
    if (typeof qt === "string") out.push(`Qt WebEngine: ${qt}`);
    console.log(out.join("\n"));
  } finally {
    await server.close();
  }
});
