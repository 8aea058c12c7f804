import { describe, expect, it } from "vitest";
import type { OpenDialogOptions } from "../../bridge/dialogs";
import { newEffect } from "../../model/elements/effectCatalogue";
import { recordingEntry } from "../../testing/recordings";
import {
  addSection,
  importBackgroundClip,
  importBackgroundPicture,
  importCursorPicture,
  importSectionBackground,
  importSectionLogo,
  importSectionMedia,
  importStickerPicture,
  initialEditorState,
  patchElement,
  type EditorState,
  type ImportDeps,
} from ".";

type Answer = string | string[] | null | Error;

/** The dialog answers from a script and keeps what it was asked; import_media copies from a table. */
function harness(answers: Answer[], copies: Record<string, string | Error> = {}) {
  const base = initialEditorState(recordingEntry(1_000));
  let state: EditorState = {
    ...base,
    duration: 10,
    fx: [newEffect("sticker", 1, 10, [], "sticker-1")],
    inserts: addSection({ ...base, duration: 10 }, { newId: () => "sec-1", newClipId: () => "c" }, "title").state.inserts,
  };
  const asked: OpenDialogOptions[] = [];
  const copied: [string, string][] = [];
  const logged: string[] = [];
  // Each copy waits for `release`, so a test can edit the state while it runs.
  const pending: (() => void)[] = [];
  let held = false;
  const deps: ImportDeps = {
    recordingId: "rec-1000",
    openDialog: async (options) => {
      asked.push(options);
      const answer = answers.shift();
      if (answer instanceof Error) throw answer;
      return answer ?? null;
    },
    importMedia: async (id, path) => {
      copied.push([id, path]);
      if (held) await new Promise<void>((resolve) => pending.push(resolve));
      const result = copies[path] ?? `rec-1000.media-1.${path.split(".").pop()}`;
      if (result instanceof Error) throw result;
      return result;
    },
    apply: (update) => {
      state = update(state);
    },
    log: (message) => logged.push(message),
  };
  return {
    deps,
    asked,
    copied,
    logged,
    get state() {
      return state;
    },
    edit(update: (s: EditorState) => EditorState) {
      state = update(state);
    },
    hold() {
      held = true;
    },
    releaseAll() {
      for (const resolve of pending.splice(0)) resolve();
    },
  };
}

const pictures = { name: "Pictures", extensions: ["png", "jpg", "jpeg", "webp", "gif", "bmp", "svg"] };

describe("imports", () => {
  const rows: {
    name: string;
    run: (deps: ImportDeps) => Promise<void>;
    title: string;
    filter: { name: string; extensions: string[] };
    multiple?: boolean;
    answer: Answer;
    copies: boolean;
    check: (s: EditorState) => void;
  }[] = [
    {
      name: "background picture",
      run: importBackgroundPicture,
      title: "Choose a background image",
      filter: { name: "Images", extensions: ["png", "jpg", "jpeg", "webp", "bmp", "gif"] },
      answer: "/home/u/Pictures/sky.jpg",
      copies: false,
      check: (s) => expect(s.style.background).toBe("img:/home/u/Pictures/sky.jpg"),
    },
    {
      name: "background clip",
      run: importBackgroundClip,
      title: "Choose a video clip for the background",
      filter: { name: "Video", extensions: ["mp4", "webm", "mov", "m4v"] },
      answer: "/v/loop.webm",
      copies: true,
      // bgDim starts at 0.15 and stays; bgBlur starts at 0 and becomes 0.35.
      check: (s) =>
        expect([s.style.background, s.style.bgBlur, s.style.bgDim]).toEqual(["vid:rec-1000.media-1.webm", 0.35, 0.15]),
    },
    {
      name: "cursor picture",
      run: importCursorPicture,
      title: "Choose a cursor image (PNG with transparency works best)",
      filter: { name: "Images", extensions: ["png", "webp", "gif", "svg"] },
      answer: "/c/hand.png",
      copies: false,
      check: (s) => expect([s.style.cursorImage, s.style.cursorStyle]).toEqual(["/c/hand.png", "custom"]),
    },
    {
      name: "sticker picture",
      run: (deps) => importStickerPicture(deps, "sticker-1"),
      title: "Choose a picture or GIF",
      filter: pictures,
      answer: "/p/party.GIF",
      copies: true,
      check: (s) => expect([s.fx[0].file, s.fx[0].source]).toEqual(["rec-1000.media-1.GIF", "gif"]),
    },
    {
      name: "section media",
      run: (deps) => importSectionMedia(deps, "sec-1"),
      title: "Choose images or video clips",
      filter: { name: "Media", extensions: ["png", "jpg", "jpeg", "webp", "gif", "bmp", "mp4", "webm", "mov", "m4v"] },
      multiple: true,
      answer: ["/m/a.png", "/m/b.MOV"],
      copies: true,
      check: (s) =>
        expect(s.inserts[0].media).toEqual([
          { file: "rec-1000.media-1.png", kind: "image", caption: "" },
          { file: "rec-1000.media-1.MOV", kind: "video", caption: "" },
        ]),
    },
    {
      name: "section logo",
      run: (deps) => importSectionLogo(deps, "sec-1"),
      title: "Choose a logo",
      filter: pictures,
      answer: "/p/logo.svg",
      copies: true,
      check: (s) => expect(s.inserts[0].logo).toBe("rec-1000.media-1.svg"),
    },
    {
      name: "section background picture",
      run: (deps) => importSectionBackground(deps, "sec-1"),
      title: "Choose a background picture",
      filter: pictures,
      answer: "/p/bg.webp",
      copies: true,
      check: (s) => expect([s.inserts[0].bgImage, s.inserts[0].bg]).toEqual(["rec-1000.media-1.webp", "image"]),
    },
  ];

  it.each(rows)("$name: its dialog, its copy and its result", async (row) => {
    const h = harness([row.answer]);
    await row.run(h.deps);
    expect(h.asked).toHaveLength(1);
    expect(h.asked[0]).toMatchObject({ title: row.title, filters: [row.filter] });
    expect(!!h.asked[0].multiple).toBe(!!row.multiple);
    const paths = Array.isArray(row.answer) ? row.answer : [row.answer];
    expect(h.copied).toEqual(row.copies ? paths.map((p) => ["rec-1000", p]) : []);
    row.check(h.state);
    expect(h.logged).toEqual([]);
  });

  it.each(rows)("$name: a cancelled dialog, or a list where one file was asked for, changes nothing", async (row) => {
    for (const answer of row.multiple ? [null, []] : [null, ["/p/a.png"], ["/p/a.png", "/p/b.png"]]) {
      const h = harness([answer]);
      const before = h.state;
      await row.run(h.deps);
      expect(h.state).toBe(before);
      expect(h.copied).toEqual([]);
    }
  });

  it.each([
    ["background clip", importBackgroundClip, "clip import failed"],
    ["sticker", (d: ImportDeps) => importStickerPicture(d, "sticker-1"), "sticker import failed"],
    ["section logo", (d: ImportDeps) => importSectionLogo(d, "sec-1"), "picture import failed"],
    ["section background", (d: ImportDeps) => importSectionBackground(d, "sec-1"), "picture import failed"],
  ] as const)("%s: a failed copy logs its text and changes nothing", async (_, run, text) => {
    const h = harness(["/x/file.png"], { "/x/file.png": new Error("disk full (os error 28)") });
    const before = h.state;
    await run(h.deps);
    expect(h.state).toBe(before);
    expect(h.logged).toEqual([text]);
  });

  it("three media files with the second failing add the other two, in order", async () => {
    const h = harness([["/m/1.png", "/m/2.png", "/m/3.mp4"]], {
      "/m/1.png": "one.png",
      "/m/2.png": new Error("gone"),
      "/m/3.mp4": "three.mp4",
    });
    await importSectionMedia(h.deps, "sec-1");
    expect(h.copied.map(([, p]) => p)).toEqual(["/m/1.png", "/m/2.png", "/m/3.mp4"]);
    expect(h.state.inserts[0].media.map((m) => [m.file, m.kind])).toEqual([
      ["one.png", "image"],
      ["three.mp4", "video"],
    ]);
    expect(h.logged).toEqual(["media import failed"]);
  });

  it("an edit made while a copy runs survives it", async () => {
    const h = harness(["/v/loop.mp4"]);
    h.hold();
    const running = importBackgroundClip(h.deps);
    await Promise.resolve();
    await Promise.resolve();
    expect(h.copied).toHaveLength(1);
    h.edit((s) => ({
      ...s,
      style: { ...s.style, bgDim: 0.6, padding: 0.2 },
      zooms: [{ id: "z", start: 0, end: 1, scale: 2, cx: 0.5, cy: 0.5, follow: true }],
    }));
    h.releaseAll();
    await running;
    expect(h.state.style).toMatchObject({ background: "vid:rec-1000.media-1.mp4", bgDim: 0.6, bgBlur: 0.35, padding: 0.2 });
    expect(h.state.zooms).toHaveLength(1);
  });

  it("section media copied one by one keeps edits made between the copies; a section removed meanwhile gets nothing", async () => {
    const h = harness([["/m/1.png", "/m/2.png"]]);
    h.hold();
    const running = importSectionMedia(h.deps, "sec-1");
    const settle = async () => {
      for (let i = 0; i < 5; i++) await Promise.resolve();
    };
    await settle();
    h.edit((s) => patchElement(s, "inserts", "sec-1", { title: "Edited" }));
    h.releaseAll();
    await settle();
    expect(h.state.inserts[0]).toMatchObject({ title: "Edited", media: [{ file: "rec-1000.media-1.png" }] });
    h.edit((s) => ({ ...s, inserts: [] }));
    h.releaseAll();
    await running;
    expect(h.state.inserts).toEqual([]);
  });

  it("a sticker whose effect was deleted during the copy changes nothing", async () => {
    const h = harness(["/p/a.png"]);
    h.hold();
    const running = importStickerPicture(h.deps, "sticker-1");
    await Promise.resolve();
    await Promise.resolve();
    h.edit((s) => ({ ...s, fx: [] }));
    const before = h.state;
    h.releaseAll();
    await running;
    expect(h.state).toBe(before);
  });

  it("a dialog that fails is logged and changes nothing", async () => {
    const h = harness([new Error("no display")]);
    const before = h.state;
    await importBackgroundClip(h.deps);
    expect(h.state).toBe(before);
    expect(h.logged).toEqual(["clip import failed"]);
  });
});
