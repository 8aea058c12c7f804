import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSocket, useFakeSockets } from "../testing/fakeSocket";
import { download, type DownloadEvent } from "../framework/updater";
import {
  DOWNLOAD_FAILED,
  NOT_DESKTOP,
  NO_UPDATE,
  RECORDING_RUNS,
  closeUpdatePrompt,
  installUpdate,
  onUpdateState,
  openDownloadPage,
  openUpdatePrompt,
  resetUpdateState,
  updateState,
  type InstallDeps,
  type UpdateState,
} from "./install";

// The program as the installation sees it; `recording` answers each isRecording in turn.
class Program {
  log: string[] = [];
  recording: (boolean | Error)[] = [false, false];
  update: unknown = { version: "1.2.0", date: "", notes: "" };
  events: DownloadEvent[] = [
    { event: "Started", data: { contentLength: 300 } },
    { event: "Progress", data: { chunkLength: 100 } },
    { event: "Progress", data: { chunkLength: 200 } },
    { event: "Finished" },
  ];
  downloadFails: unknown = null;
  installFails: unknown = null;
  desktop = true;

  deps(): InstallDeps {
    return {
      isDesktopApp: () => this.desktop,
      isRecording: async () => {
        const answer = this.recording.shift() ?? false;
        this.log.push(`isRecording ${answer instanceof Error ? "fails" : answer}`);
        if (answer instanceof Error) throw answer.message;
        return answer;
      },
      check: async (options) => {
        this.log.push(`check ${options?.timeout}`);
        return this.update as never;
      },
      download: async (onEvent = () => undefined) => {
        this.log.push("download");
        for (const event of this.events) onEvent(event);
        if (this.downloadFails) throw this.downloadFails;
      },
      install: async () => {
        this.log.push("install");
        if (this.installFails) throw this.installFails;
      },
      openUrl: async (url) => void this.log.push(`open ${url}`),
    };
  }
}

let states: UpdateState[];
beforeEach(() => {
  resetUpdateState();
  states = [];
  onUpdateState((s) => states.push(s));
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  resetUpdateState();
  vi.restoreAllMocks();
});

describe("installUpdate", () => {
  it("checks, downloads with progress, asks again and installs", async () => {
    const program = new Program();
    await installUpdate(program.deps());
    expect(program.log).toEqual(["isRecording false", "check 20000", "download", "isRecording false", "install"]);
    expect(states).toEqual([
      { phase: "checking" },
      { phase: "downloading", got: 0, total: 0 },
      { phase: "downloading", got: 0, total: 300 },
      { phase: "downloading", got: 100, total: 300 },
      { phase: "downloading", got: 300, total: 300 },
      { phase: "installing" },
    ]);
  });

  it("a download without a length counts the bytes against no total", async () => {
    const program = new Program();
    program.events = [
      { event: "Started", data: { contentLength: null } },
      { event: "Progress", data: { chunkLength: 64 } },
    ];
    await installUpdate(program.deps());
    expect(states).toContainEqual({ phase: "downloading", got: 64, total: 0 });
  });

  it.each([
    ["outside the desktop program", (p: Program) => (p.desktop = false), NOT_DESKTOP, []],
    ["while recording", (p: Program) => (p.recording = [true]), RECORDING_RUNS, ["isRecording true"]],
    ["without an update", (p: Program) => (p.update = null), NO_UPDATE, ["isRecording false", "check 20000"]],
    [
      "when a recording starts during the download",
      (p: Program) => (p.recording = [false, true]),
      RECORDING_RUNS,
      ["isRecording false", "check 20000", "download", "isRecording true"],
    ],
    [
      "when the download fails",
      (p: Program) => (p.downloadFails = "the download stopped"),
      DOWNLOAD_FAILED,
      ["isRecording false", "check 20000", "download"],
    ],
    [
      "when the install fails",
      (p: Program) => (p.installFails = "Permission denied (os error 13)"),
      DOWNLOAD_FAILED,
      ["isRecording false", "check 20000", "download", "isRecording false", "install", "isRecording false"],
    ],
    [
      "when the program refuses to install over a recording started after the question",
      (p: Program) => {
        p.recording = [false, false, true];
        p.installFails = "A recording is running";
      },
      RECORDING_RUNS,
      ["isRecording false", "check 20000", "download", "isRecording false", "install", "isRecording true"],
    ],
  ])("ends in an error %s", async (_case, arrange, message, log) => {
    const program = new Program();
    arrange(program);
    await installUpdate(program.deps());
    expect(updateState()).toEqual({ phase: "error", message });
    expect(program.log).toEqual(log);
  });

  it("a failed recording question counts as no recording", async () => {
    const program = new Program();
    program.recording = [new Error("lost"), new Error("lost")];
    await installUpdate(program.deps());
    expect(program.log.at(-1)).toBe("install");
  });

  it("logs a failure with its prefix", async () => {
    const program = new Program();
    program.downloadFails = "signature rejected";
    await installUpdate(program.deps());
    expect(console.error).toHaveBeenCalledWith("[update]", "signature rejected");
  });

  it("a second install and closing are ignored while busy; after an error both work", async () => {
    const program = new Program();
    let release: () => void = () => undefined;
    const held = new Promise<void>((r) => (release = r));
    const deps = program.deps();
    const first = installUpdate({ ...deps, download: async (onEvent) => (await deps.download(onEvent), held) });
    await vi.waitFor(() => expect(updateState()).toEqual({ phase: "downloading", got: 300, total: 300 }));
    await installUpdate(deps);
    closeUpdatePrompt();
    openUpdatePrompt();
    expect(updateState()).toEqual({ phase: "downloading", got: 300, total: 300 });
    expect(program.log.filter((l) => l.startsWith("check"))).toHaveLength(1);
    program.installFails = "refused";
    release();
    await first;
    expect(updateState().phase).toBe("error");
    closeUpdatePrompt();
    expect(updateState()).toEqual({ phase: "closed" });
    openUpdatePrompt();
    expect(updateState()).toEqual({ phase: "ask" });
  });
});

it("the download page opens on the site in the browser, and a failure is not shown", async () => {
  const program = new Program();
  openDownloadPage(program.deps());
  openDownloadPage({ openUrl: () => Promise.reject("no browser") });
  await Promise.resolve();
  expect(program.log).toEqual(["open https://pelko.app/download"]);
});

it("a download that stops sending bytes ends in the error after 30 s, and the prompt may close", async () => {
  useFakeSockets("main");
  vi.useFakeTimers();
  try {
    const program = new Program();
    const running = installUpdate({ ...program.deps(), download });
    await vi.advanceTimersByTimeAsync(0);
    const socket = FakeSocket.last();
    socket.open();
    await vi.advanceTimersByTimeAsync(0);
    expect(socket.calls().map((c) => c.cmd)).toEqual(["updater:download"]);
    const { progressId } = socket.calls()[0].args;
    const send = (payload: object) =>
      socket.answer({ event: "updater://download-progress", payload: { id: progressId, ...payload } });
    send({ event: "Started", data: { contentLength: 1000 } });
    send({ event: "Progress", data: { chunkLength: 500 } });
    await vi.advanceTimersByTimeAsync(29_000);
    expect(updateState()).toEqual({ phase: "downloading", got: 500, total: 1000 });
    await vi.advanceTimersByTimeAsync(1_001);
    await running;
    expect(updateState()).toEqual({ phase: "error", message: DOWNLOAD_FAILED });
    expect(program.log).not.toContain("install");
    closeUpdatePrompt();
    expect(updateState()).toEqual({ phase: "closed" });
  } finally {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  }
});
