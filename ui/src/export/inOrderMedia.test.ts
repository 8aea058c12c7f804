import { describe, expect, it } from "vitest";
import { sectionDefaults, type Section } from "../model/elements/section";
import { sectionMediaTime } from "../render/drawers/sections/drawSection";
import { inOrderMedia, lastEntries, type InOrderSource } from "./inOrderMedia";
import type { InsertMediaPreparer } from "./types";

// Sources that name the time they were asked for; the studio's preparer notes what it was asked.
function world(fails: { open?: string; at?: string } = {}, last = new Map<string, number>()) {
  const opened: string[] = [];
  const closed: string[] = [];
  const warnings: string[] = [];
  const seeks: string[] = [];
  const inner: InsertMediaPreparer = {
    get: (file) => ({ source: `element ${file}` as unknown as CanvasImageSource, width: 1, height: 1 }),
    prepare: async (section, local) => void seeks.push(`${section.id} ${local}`),
    prepareFrame: async (t) => void seeks.push(`background ${t}`),
  };
  const open = async (url: string) => {
    if (url === fails.open) throw new Error("not an MP4 file; not a WebM file");
    opened.push(url);
    let asked = 0;
    const source: InOrderSource = {
      kind: "decode",
      width: 64,
      height: 36,
      duration: url.includes("bg") ? 4 : 0,
      at: async (t) => {
        if (url === fails.at && asked++ > 0) throw new Error("Decoding error.");
        return `${url} @ ${Math.round(t * 100) / 100}` as unknown as CanvasImageSource;
      },
      close: () => void closed.push(url),
    };
    return source;
  };
  const urls = { "a.mp4": "/m/a.mp4", "b.webm": "/m/b.webm", "bg.mp4": "/m/bg.mp4" };
  const media = inOrderMedia(inner, urls, "vid:bg.mp4", open, (...parts) => void warnings.push(parts.join(" ")), last);
  return { media, opened, closed, warnings, seeks };
}

const video = (file: string) => ({ kind: "video" as const, file });
const section: Section = {
  ...sectionDefaults(),
  id: "s1",
  duration: 4,
  mediaLayout: "sequence",
  media: [video("a.mp4"), video("b.webm")],
} as Section;
const shown = (m: ReturnType<typeof world>["media"], file: string) => String(m.preparer.get(file)?.source);

describe("inOrderMedia", () => {
  it("decodes the section's clips at their media times and the looping background, opening each once", async () => {
    const w = world();
    for (const local of [2.5, 2.6]) await w.media.preparer.prepare(section, local);
    await w.media.preparer.prepareFrame!(9.5);
    const [a, b] = [0, 1].map((i) => Math.round(sectionMediaTime(section, i, 2.6) * 100) / 100);
    expect([shown(w.media, "a.mp4"), shown(w.media, "b.webm")]).toEqual([`/m/a.mp4 @ ${a}`, `/m/b.webm @ ${b}`]);
    expect(shown(w.media, "bg.mp4")).toBe("/m/bg.mp4 @ 1.5");
    expect(w.opened).toEqual(["/m/a.mp4", "/m/b.webm", "/m/bg.mp4"]);
    expect(w.seeks).toEqual([]);
    w.media.close();
    expect(w.closed.sort()).toEqual(["/m/a.mp4", "/m/b.webm", "/m/bg.mp4"]);
  });

  it.each([
    [
      "a clip that cannot be opened",
      { open: "/m/b.webm" },
      "[export] b.webm cannot be decoded in order, seeking instead: not an MP4 file; not a WebM file",
    ],
    ["a clip whose decoding fails", { at: "/m/b.webm" }, "[export] b.webm decode failed, seeking instead: Decoding error."],
  ])("%s is left to the studio's preparer, the others stay decoded", async (_name, fails, warning) => {
    const w = world(fails);
    await w.media.preparer.prepare(section, 2.5);
    await w.media.preparer.prepare(section, 2.6);
    expect(w.warnings).toEqual([warning]);
    expect(shown(w.media, "b.webm")).toBe("element b.webm");
    expect(shown(w.media, "a.mp4")).toMatch(/^\/m\/a\.mp4 @ /);
    expect(w.seeks).toEqual("open" in fails ? ["s1 2.5", "s1 2.6"] : ["s1 2.6"]);
    expect(w.media.sources()).toEqual({ "a.mp4": "decode", "b.webm": "seek" });
  });

  it("a clip without a URL and a background that does not know its length are the preparer's", async () => {
    const w = world();
    const other = { ...section, id: "s2", media: [video("c.mov")] } as Section;
    await w.media.preparer.prepare(other, 1);
    expect(w.seeks).toEqual(["s2 1"]);
    const noLength = inOrderMedia(
      { get: () => undefined, prepare: async () => {}, prepareFrame: async (t) => void w.seeks.push(`background ${t}`) },
      { "bg.webm": "/m/bg.webm" },
      "vid:bg.webm",
      async () => ({ kind: "decode", width: 1, height: 1, duration: 0, at: async () => ({}) as CanvasImageSource, close() {} }),
      () => {},
    );
    await noLength.preparer.prepareFrame!(3);
    expect(w.seeks).toEqual(["s2 1", "background 3"]);
  });

  it("closes a clip once the last entry showing it is done, and the background only at the end", async () => {
    const overlay = { ...section, id: "o", mode: "overlay", at: 6, duration: 1, media: [video("o.mp4")] } as Section;
    const entries = [
      { kind: "video" as const, start: 0, end: 5, speed: 1 },
      { kind: "insert" as const, insert: section },
      { kind: "video" as const, start: 5, end: 10, speed: 1 },
    ];
    const last = lastEntries(entries, [overlay]);
    expect(Object.fromEntries(last)).toEqual({ "a.mp4": 1, "b.webm": 1, "o.mp4": 2 });
    const w = world({}, last);
    await w.media.preparer.prepareFrame!(1);
    w.media.entryDone(0);
    await w.media.preparer.prepare(section, 1);
    expect(w.closed).toEqual([]);
    w.media.entryDone(1);
    expect(w.closed.sort()).toEqual(["/m/a.mp4", "/m/b.webm"]);
    expect(shown(w.media, "a.mp4")).toBe("element a.mp4");
    w.media.close();
    expect(w.closed.sort()).toEqual(["/m/a.mp4", "/m/b.webm", "/m/bg.mp4"]);
  });
});
