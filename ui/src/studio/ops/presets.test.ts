import { beforeEach, describe, expect, it, vi } from "vitest";
import { recordingEntry } from "../../testing/recordings";
import { initialEditorState, programPresetDeps, exportStylePreset, importStylePreset, type EditorState } from ".";

const ipc = vi.hoisted(() => ({ invoke: vi.fn(), invokeRaw: vi.fn() }));
vi.mock("../../framework/ipc", () => ipc);

function store() {
  const base = initialEditorState(recordingEntry(1_000));
  let state: EditorState = {
    ...base,
    aspectKey: "custom",
    customAR: { w: 4, h: 3 },
    style: { ...base.style, background: "ocean", padding: 0.1 },
  };
  const logged: string[] = [];
  const deps = {
    ...programPresetDeps((update) => {
      state = update(state);
    }),
    log: (message: string) => logged.push(message),
  };
  return {
    deps,
    logged,
    get state() {
      return state;
    },
  };
}

const answers = (table: Record<string, unknown>) =>
  ipc.invoke.mockImplementation(async (command: string) => {
    const answer = table[command];
    if (answer instanceof Error) throw answer.message;
    return answer;
  });

beforeEach(() => {
  ipc.invoke.mockReset();
  ipc.invokeRaw.mockReset().mockResolvedValue(null);
});

describe("style presets", () => {
  it("export: the save dialog, then export_begin, one chunk of the two-space JSON, export_end", async () => {
    answers({ "dialog:save": "/home/ann/look.json", export_begin: null, export_end: null });
    const s = store();
    await exportStylePreset(s.state, s.deps);
    expect(ipc.invoke.mock.calls[0]).toEqual([
      "dialog:save",
      {
        title: "Export style preset",
        defaultPath: "pelko-style.json",
        filters: [{ name: "Pelko style preset", extensions: ["json"] }],
      },
    ]);
    expect(ipc.invoke.mock.calls.slice(1)).toEqual([
      ["export_begin", { path: "/home/ann/look.json" }],
      ["export_end", {}],
    ]);
    expect(ipc.invokeRaw).toHaveBeenCalledTimes(1);
    const [command, body] = ipc.invokeRaw.mock.calls[0];
    expect(command).toBe("export_chunk");
    const text = new TextDecoder().decode(body as ArrayBuffer);
    expect(text).toBe(
      JSON.stringify(
        { version: 1, kind: "pelko-style", style: s.state.style, aspectKey: "custom", customAR: { w: 4, h: 3 } },
        null,
        2,
      ),
    );
    expect(s.logged).toEqual([]);
  });

  it("export: a cancelled dialog writes nothing; a failed write is logged", async () => {
    answers({ "dialog:save": null });
    const s = store();
    await exportStylePreset(s.state, s.deps);
    expect(ipc.invoke).toHaveBeenCalledTimes(1);
    expect(ipc.invokeRaw).not.toHaveBeenCalled();
    answers({ "dialog:save": "/ro/look.json", export_begin: new Error("Permission denied (os error 13)") });
    await exportStylePreset(s.state, s.deps);
    expect(s.logged).toEqual(["preset export failed"]);
  });

  it("import: an accepted file replaces the style, aspect key and custom ratio", async () => {
    const file = JSON.stringify({
      kind: "pelko-style",
      version: 1,
      style: { background: "flame", radius: 4 },
      aspectKey: "9:16",
      customAR: { w: 1, h: 2 },
    });
    answers({ "dialog:open": "/p/look.json", read_text_abs: file });
    const s = store();
    await importStylePreset(s.deps);
    expect(ipc.invoke).toHaveBeenCalledWith("dialog:open", {
      title: "Import style preset",
      filters: [{ name: "Pelko style preset", extensions: ["json"] }],
      multiple: false,
    });
    expect(ipc.invoke).toHaveBeenCalledWith("read_text_abs", { path: "/p/look.json" });
    expect([s.state.style.background, s.state.style.radius, s.state.style.padding]).toEqual(["flame", 4, 0.07]);
    expect([s.state.aspectKey, s.state.customAR]).toEqual(["9:16", { w: 1, h: 2 }]);
  });

  it.each([
    [
      "a refused file",
      { "dialog:open": "/p/x.json", read_text_abs: '{"kind":"pelko-project","version":2}' },
      ["preset import failed"],
    ],
    [
      "a failed read",
      { "dialog:open": "/p/x.json", read_text_abs: new Error("No such file (os error 2)") },
      ["preset import failed"],
    ],
    ["a cancelled dialog", { "dialog:open": null }, []],
  ])("import: %s changes nothing", async (_, table, logged) => {
    answers(table);
    const s = store();
    const before = s.state;
    await importStylePreset(s.deps);
    expect(s.state).toBe(before);
    expect(s.logged).toEqual(logged);
  });
});
