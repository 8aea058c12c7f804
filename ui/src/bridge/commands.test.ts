import { beforeEach, describe, expect, it, vi } from "vitest";

const ipc = vi.hoisted(() => ({ invoke: vi.fn(), invokeRaw: vi.fn() }));
vi.mock("../framework/ipc", () => ipc);

import * as commands from "./commands";

beforeEach(() => {
  ipc.invoke.mockReset().mockResolvedValue(null);
  ipc.invokeRaw.mockReset().mockResolvedValue(null);
});

describe("what the wrappers send", () => {
  const rect = { x: -1920, y: 0, width: 1920, height: 1080 };
  const options = { mode: "monitor" as const, monitorIndex: 1, fps: 60, mic: false, systemAudio: true };
  it.each([
    ["startRecording", () => commands.startRecording(options), "start_recording", { options }],
    ["windowRect", () => commands.windowRect(4242), "window_rect", { hwnd: 4242 }],
    ["excludeFromCapture", () => commands.excludeFromCapture("recborder"), "exclude_window_from_capture", { label: "recborder" }],
    ["renameRecording", () => commands.renameRecording("rec-1", "Intro"), "rename_recording", { id: "rec-1", name: "Intro" }],
    ["importMedia", () => commands.importMedia("rec-1", "/p/a.png"), "import_media", { id: "rec-1", path: "/p/a.png" }],
    [
      "writeRecordingText",
      () => commands.writeRecordingText("rec-1.project.json", "{}"),
      "write_recording_text",
      { name: "rec-1.project.json", content: "{}" },
    ],
    ["windowThumbnail default width", () => commands.windowThumbnail(7), "window_thumbnail", { hwnd: 7, maxW: 320 }],
    ["windowThumbnail", () => commands.windowThumbnail(7, 360), "window_thumbnail", { hwnd: 7, maxW: 360 }],
    ["screenThumbnail default width", () => commands.screenThumbnail(rect), "screen_thumbnail", { ...rect, maxW: 320 }],
    ["screenThumbnail", () => commands.screenThumbnail(rect, 360), "screen_thumbnail", { ...rect, maxW: 360 }],
    ["openUrl", () => commands.openUrl("https://example.org/"), "open_url", { url: "https://example.org/" }],
  ])("%s", async (_, run, command, args) => {
    await run();
    expect(ipc.invoke).toHaveBeenCalledWith(command, args);
  });

  it("commands without a result resolve with nothing", async () => {
    ipc.invoke.mockResolvedValue("ignored");
    await expect(commands.cancelRecording()).resolves.toBeUndefined();
    await expect(commands.deleteRecording("rec-1")).resolves.toBeUndefined();
  });

  it("errors reach the caller as the command's own text", async () => {
    ipc.invoke.mockRejectedValue("No recording in progress");
    await expect(commands.stopRecording()).rejects.toBe("No recording in progress");
    await expect(commands.cancelRecording()).rejects.toBe("No recording in progress");
  });
});

describe("wrappers with their own handling of the answer", () => {
  it.each([
    ["a text", () => Promise.resolve('{"v":1}'), '{"v":1}'],
    ["a missing file", () => Promise.reject("No such file or directory (os error 2)"), null],
    ["a refused name", () => Promise.reject("invalid file name"), null],
    ["a lost connection", () => Promise.reject("the connection to Pelko was lost"), null],
    ["an answer that is no text", () => Promise.resolve(null), null],
  ])("readRecordingText with %s", async (_, answer, expected) => {
    ipc.invoke.mockImplementation(answer);
    await expect(commands.readRecordingText("rec-1.project.json")).resolves.toBe(expected);
    expect(ipc.invoke).toHaveBeenCalledWith("read_recording_text", { name: "rec-1.project.json" });
  });

  it("brandWindow swallows its failure", async () => {
    ipc.invoke.mockRejectedValue("the caller is not a window's own web view");
    await expect(commands.brandWindow()).resolves.toBeUndefined();
    expect(ipc.invoke).toHaveBeenCalledWith("brand_window");
  });

  it("readMouseData parses the track and rejects a broken one with a text", async () => {
    ipc.invoke.mockResolvedValueOnce('{"samples":[[0,5,6,1]],"clicks":[],"keys":[]}');
    await expect(commands.readMouseData("rec-1")).resolves.toEqual({ samples: [[0, 5, 6, 1]], clicks: [], keys: [] });
    expect(ipc.invoke).toHaveBeenCalledWith("read_mouse_data", { id: "rec-1" });
    ipc.invoke.mockResolvedValueOnce('{"samples":[');
    const error = await commands.readMouseData("rec-1").catch((e: unknown) => e);
    expect(typeof error).toBe("string");
  });
});

describe("export chunks", () => {
  const sent = () => ipc.invokeRaw.mock.calls.map(([command, body]) => [command, new Uint8Array(body as ArrayBuffer)]);

  it("a view over its whole buffer sends that buffer itself", async () => {
    const bytes = new Uint8Array([1, 2, 3, 4]);
    await commands.exportChunk(bytes);
    expect(ipc.invokeRaw).toHaveBeenCalledWith("export_chunk", bytes.buffer);
  });

  it.each([
    ["the middle", 2, 3, [3, 4, 5]],
    ["the start", 0, 2, [1, 2]],
    ["the end", 5, 3, [6, 7, 8]],
    ["nothing", 4, 0, []],
  ])("a view of %s of a larger buffer sends a copy of exactly its bytes", async (_, offset, length, expected) => {
    const whole = new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]);
    const view = new Uint8Array(whole.buffer, offset, length);
    await commands.exportChunk(view);
    const body = ipc.invokeRaw.mock.calls[0][1] as ArrayBuffer;
    expect(body).not.toBe(whole.buffer);
    expect(body.byteLength).toBe(length);
    expect([...new Uint8Array(body)]).toEqual(expected);
  });

  it("other views count their bytes, not their elements", async () => {
    const words = new Uint16Array([0x0201, 0x0403, 0x0605]);
    await commands.exportChunk(words.subarray(1));
    expect(sent()).toEqual([["export_chunk", new Uint8Array([3, 4, 5, 6])]]);
  });

  it("writeTextFile sends the text's UTF-8 bytes as one chunk between begin and end", async () => {
    await commands.writeTextFile("/home/ann/pelko-style.json", '{"name":"Café ✓"}');
    expect(ipc.invoke.mock.calls).toEqual([
      ["export_begin", { path: "/home/ann/pelko-style.json" }],
      ["export_end", {}],
    ]);
    expect(sent()).toEqual([["export_chunk", new TextEncoder().encode('{"name":"Café ✓"}')]]);
    expect(sent()[0][1]).toHaveLength(20);
  });

  it("writeTextFile aborts the file after a failed chunk and reports the chunk's error", async () => {
    ipc.invokeRaw.mockRejectedValue("No space left on device (os error 28)");
    await expect(commands.writeTextFile("/x.json", "{}")).rejects.toBe("No space left on device (os error 28)");
    expect(ipc.invoke.mock.calls.map(([command]) => command)).toEqual(["export_begin", "export_abort"]);
  });

  it("a failure of the pieces themselves (a cancel) aborts the file too, and a failed abort hides nothing", async () => {
    async function* cancelled() {
      yield new Uint8Array([1]);
      throw new Error("cancelled");
    }
    ipc.invoke.mockImplementation((command: string) =>
      command === "export_abort" ? Promise.reject("the connection to Pelko was lost") : Promise.resolve(null),
    );
    await expect(commands.exportPieces(commands.programSink, "/out/a.mp4", cancelled())).rejects.toThrow("cancelled");
    expect(ipc.invoke.mock.calls.map(([command]) => command)).toEqual(["export_begin", "export_abort"]);
  });

  it("writeTextFile stops when the file cannot be opened", async () => {
    ipc.invoke.mockRejectedValueOnce("Permission denied (os error 13)");
    await expect(commands.writeTextFile("/root/x.json", "{}")).rejects.toBe("Permission denied (os error 13)");
    expect(ipc.invokeRaw).not.toHaveBeenCalled();
  });
});
