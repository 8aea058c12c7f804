// The inspector's tests run it over a real editor session on the editor's fake program, with a
// playback and an outside world that record what they are asked.
import { act, render } from "@testing-library/react";
import { vi } from "vitest";
import type { RecordingEntry } from "../../bridge/types";
import type { AudioKind, AudioLayer } from "../../media/audio";
import { recordingEntry } from "../../testing/recordings";
import { fakeLayer, MISSING, World } from "../editor/fakes";
import { createEditorSession, type EditorSession } from "../editor/session";
import type { EditorState } from "../editor/state";
import { useStore } from "../editor/useStore";
import type { PlaybackOps } from "../preview/types";
import type { InspectorOutside } from "./editorOps";
import { Inspector } from "./Inspector";

export interface FakeEditorOptions {
  /** Fields of the stored project; without, there is no project file. */
  project?: Record<string, unknown>;
  meta?: Partial<RecordingEntry>;
  keys?: unknown[];
  /** Audio layers that load (the recording names them). */
  layers?: AudioKind[];
  webcam?: { startVideoSec: number; duration: number };
  /** What the open dialog answers, in turn. */
  picks?: (string | string[] | null)[];
}

export interface FakeEditor {
  session: EditorSession;
  /** Playback steps and the session's own operations, in the order asked. */
  calls: string[];
  /** Dialog titles, file copies and logged failures. */
  outsideCalls: string[];
  state(): EditorState;
  /** Changes the editor's state as another part of the studio would. */
  set(change: (s: EditorState) => EditorState): void;
  setTime(t: number): void;
  /** Selects as the timeline would. */
  select(id: string | null): void;
  close(): void;
}

const layerOf = (kind: AudioKind): AudioLayer => ({
  ...fakeLayer(kind),
  label: kind === "mic" ? "Microphone" : "System audio",
});

const flush = () => act(() => vi.advanceTimersByTimeAsync(0));

function Live({ session, playback, outside }: { session: EditorSession; playback: PlaybackOps; outside: InspectorOutside }) {
  const state = useStore(session.state);
  return (
    <aside className="inspector">
      <Inspector session={session} state={state} playback={playback} outside={outside} />
    </aside>
  );
}

/** Opens an editor (fake timers must be on), loads it and renders the inspector over it. */
export async function openFakeEditor(o: FakeEditorOptions = {}): Promise<FakeEditor> {
  const world = new World();
  const layers = o.layers ?? [];
  const meta = recordingEntry(1_700_000_000_000, {
    mic: layers.includes("mic") ? { file: "m.wav", offsetMs: 0 } : null,
    systemAudio: layers.includes("system") ? { file: "s.wav", offsetMs: 0 } : null,
    ...o.meta,
  });
  const real = createEditorSession(meta, "/v", world.deps(), { onBack() {}, onRenamed() {} });
  const calls: string[] = [];
  const outsideCalls: string[] = [];
  const session: EditorSession = {
    ...real,
    selectBlock(id) {
      calls.push(`select ${id}`);
      real.selectBlock(id);
    },
    clearEditModes() {
      calls.push("clearEditModes");
      real.clearEditModes();
    },
  };
  const clock = real.clock;
  const playback: PlaybackOps = {
    togglePlay() {
      calls.push(clock.get().playing ? "pause" : "play");
      clock.setPlaying(!clock.get().playing);
    },
    seekSource(t) {
      calls.push(`seek ${Math.round(t * 1000) / 1000}`);
      clock.setTime(t);
    },
    seekOutput: (t) => void calls.push(`seekOutput ${t}`),
    stepFrames: (n) => void calls.push(`step ${n}`),
    goToStart: () => void calls.push("start"),
    goToEnd: () => void calls.push("end"),
    stop() {
      calls.push("stop");
      clock.setPlaying(false);
    },
    startSectionPreview(id, local, playing) {
      calls.push(`preview ${id} ${Math.round(local * 1000) / 1000} ${playing}`);
      clock.setSectionPreview({ id, local });
    },
    endSectionPreview(resume) {
      calls.push(`endPreview ${resume}`);
      clock.setSectionPreview(null);
    },
    scrub: (held) => void calls.push(`scrub ${held}`),
  };
  real.setPlayback(playback);
  const picks = [...(o.picks ?? [])];
  const outside: InspectorOutside = {
    openDialog: async (options) => {
      outsideCalls.push(`open ${options.title}`);
      return picks.shift() ?? null;
    },
    importMedia: async (_id, path) => {
      outsideCalls.push(`import ${path}`);
      return "rec.media-1." + (path.split(".").pop() ?? "");
    },
    saveDialog: async (options) => {
      outsideCalls.push(`save ${options.title}`);
      return null;
    },
    writeTextFile: async (path) => void outsideCalls.push(`write ${path}`),
    readTextAbs: async (path) => {
      outsideCalls.push(`read ${path}`);
      return "";
    },
    fileUrl: (dir, file) => `asset://${dir}/${file}`,
    log: (message) => void outsideCalls.push(`log ${message}`),
  };

  render(<Live session={session} playback={playback} outside={outside} />);
  await act(async () => {
    if (o.project) world.project.resolve(JSON.stringify({ version: 2, kind: "pelko-project", ...o.project }));
    else world.project.reject(MISSING);
    world.mouse.resolve({ samples: [], clicks: [], keys: o.keys ?? [] });
    for (const kind of layers) world.layer(kind).resolve(layerOf(kind));
    world.webcam.resolve(o.webcam ? { startVideoSec: o.webcam.startVideoSec } : null);
    await vi.advanceTimersByTimeAsync(0);
    world.videos[0].loaded(10);
    await vi.advanceTimersByTimeAsync(0);
    if (o.webcam) {
      const cam = world.videos[1];
      cam.loaded(o.webcam.duration);
      await vi.advanceTimersByTimeAsync(0);
    }
  });
  await flush();
  return {
    session,
    calls,
    outsideCalls,
    state: () => real.state.get(),
    set: (change) => act(() => real.update(change)),
    setTime: (t) => act(() => clock.setTime(t)),
    select: (id) => act(() => real.selectBlock(id)),
    close: () => real.close(),
  };
}
