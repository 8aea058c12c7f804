// One open recording: its loads, autosave, undo history and selection around the editor's state.
// The view subscribes; everything here runs on the page's thread and reads its clock and timers
// from the deps, so tests drive it with fakes.
import type { RecordingMeta } from "../../bridge/types";
import type { AudioKind, AudioLayer } from "../../media/audio";
import { clipsFromPauses, wholeClip } from "../../model/clips";
import { clockIds } from "../../model/ids";
import { parseProject, projectFileSuffix } from "../../model/project";
import { amendHistory, pushHistory, redoStep, startHistory, undoStep, type HistoryStep } from "../../model/history";
import { emptyPointerTrack, toPointerTrack } from "../../render/camera/pointer";
import { styleImages } from "../../render/plan";
import { createAudioCleanup, type AudioCleanup } from "../audio";
import type { PlaybackOps, PlaybackSink, SectionPreview } from "../preview/types";
import {
  clearModes,
  elementIds,
  patchAudioLayer,
  patchElement,
  pruneSelection,
  runActions,
  selectBlock,
  type BlockListKey,
  type EditorState as OpsState,
  type ImportDeps,
  type OpAction,
  type OpResult,
  type OpsEnv,
  type PresetDeps,
} from "../ops";
import type { EditorDeps, EditorMedia } from "./deps";
import { createDeriver, type Derived } from "./derive";
import { projectDocument, readProjectFile, reasonOf, saveText, snapshotOf, unreadableProjectSuffix } from "./document";
import { applyProject, initialEditorState, layersLoaded, type EditorState } from "./state";

export const SAVE_DELAY_MS = 800;
export const UNDO_DELAY_MS = 350;
export const UNREADABLE_NOTE = "Project file unreadable — not saving";
/** The top bar's note once an unreadable project file's text is kept aside and saving goes on. */
export const keptAsideNote = (name: string) => `Unreadable project file kept as ${name}`;

/** The playhead: changes every frame, so it is kept apart from the rest of the state. */
export interface Clock {
  time: number;
  playing: boolean;
  sectionPreview: SectionPreview | null;
}

export interface Store<T> {
  get(): T;
  subscribe(listener: () => void): () => void;
}

/** An edit operation: the next state alone, or with the playback steps it asks for. */
export type EditOp<A extends unknown[]> = (state: OpsState, ...args: A) => OpResult | OpsState;

type ListItem<K extends BlockListKey> = OpsState[K][number];
type LayerPatch = Parameters<typeof patchAudioLayer>[2];
const layerSettings: readonly string[] = ["enabled", "volume", "gate", "normalize"] satisfies (keyof LayerPatch)[];

export interface EditorSession {
  readonly meta: RecordingMeta;
  readonly dir: string;
  state: Store<EditorState>;
  clock: Store<Clock> & PlaybackSink;
  derived(): Derived;
  /** Ids for clips made by cuts. */
  clipId(): string;
  video(): EditorMedia | null;
  webcam(): EditorMedia | null;
  audioElements(): ReadonlyMap<AudioKind, EditorMedia>;
  update(change: (s: EditorState) => EditorState): void;
  /** The state as the operations read it: the editor's with the clock's playhead. */
  view(): OpsState;
  /** Runs an edit operation on the current state, then the playback steps it asks for. */
  run<A extends unknown[]>(op: EditOp<A>, ...args: A): void;
  /** Where the operations' new ids come from. */
  ids: OpsEnv;
  /** The imports' and the presets' outside world, results applied to the state current then. */
  imports: ImportDeps;
  presets: PresetDeps;
  patch<K extends BlockListKey>(list: K, id: string, patch: Partial<ListItem<K>>): void;
  /** The Sound tab's settings of a layer; other fields of the patch (its buffers) are not the tab's to change. */
  patchLayer(kind: AudioKind, patch: Partial<AudioLayer>): void;
  selectBlock(id: string | null): void;
  clearEditModes(): void;
  /** Shows the export dialog (Export in the top bar, and the export's own entry points). */
  openExport(): void;
  /** The preview's playback, once it exists; selection drives section previews through it. */
  setPlayback(ops: PlaybackOps | null): void;
  undo(): void;
  redo(): void;
  /** True when the program took the name. */
  rename(name: string): Promise<boolean>;
  /** Saves at once (when saving is allowed) and leaves. */
  back(): void;
  close(): void;
}

export interface SessionCallbacks {
  onBack(): void;
  onRenamed(name: string): void;
}

function store<T>(initial: T) {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(next: T) {
      if (Object.is(next, value)) return;
      value = next;
      for (const l of [...listeners]) l();
    },
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

function release(element: EditorMedia | null) {
  if (!element) return;
  element.pause();
  element.removeAttribute("src");
  element.load();
}

// The parts of the state the saved document is made of; when none changed, nothing is re-serialised.
const documentFields = (s: EditorState) => [
  s.zooms,
  s.blurs,
  s.cams,
  s.webcamSegs,
  s.pops,
  s.fx,
  s.texts,
  s.inserts,
  s.clips,
  s.style,
  s.aspectKey,
  s.customAR,
  s.crop,
  s.layers,
  s.pendingAudio,
];

export function createEditorSession(
  meta: RecordingMeta,
  dir: string,
  deps: EditorDeps,
  callbacks: SessionCallbacks,
): EditorSession {
  const projectName = meta.id + projectFileSuffix;
  const states = store(initialEditorState(meta));
  const clockStore = store<Clock>({ time: 0, playing: false, sectionPreview: null });
  const derive = createDeriver(meta);
  let closed = false;
  let video: EditorMedia | null = null;
  let webcam: EditorMedia | null = null;
  const audioEls = new Map<AudioKind, EditorMedia>();
  let playback: PlaybackOps | null = null;
  const newId = elementIds(deps.now);
  const clipIds = clockIds(deps.now);

  let saveTimer: unknown = null;
  let undoTimer: unknown = null;
  let seenFields: unknown[] | null = null;
  let seenText: string | null = null;
  // What the file holds, or would hold without the user's edits: loading's own changes (defaults
  // it fills in, settings of layers that arrive late) come back on every open, so they are folded
  // in here and never written or made an undo step by themselves.
  let baseText: string | null = null;
  let loading = 0;
  let seenSnapshot: string | null = null;
  let cleanupKey = "";
  const requested = new Set<string>();
  let stickersSeen: EditorState["fx"] | null = null;

  const canSave = (s: EditorState) => s.projectLoaded && s.ready && s.projectUnreadable === null;

  const withClock = (s: EditorState): OpsState & EditorState => {
    const { time, sectionPreview } = clockStore.get();
    return { ...s, time, sectionPreview };
  };
  /** An operation's result stored: the playhead stays the clock's, the editor's own fields stay. */
  const viewed = (s: EditorState, change: (v: OpsState) => OpsState): EditorState => {
    const v = withClock(s);
    const next = change(v);
    if (next === v) return s;
    const { time: _time, sectionPreview: _preview, ...rest } = next;
    return { ...s, ...rest };
  };

  // Changes that follow from a change at once, before anyone sees the state.
  const settle = (s: EditorState): EditorState => {
    let next = viewed(s, pruneSelection);
    if (!next.webcamSegChecked && next.projectLoaded && next.webcamTake) {
      const range = derive(next).webcamRange!;
      next = { ...next, webcamSegChecked: true };
      if (next.webcamSegs.length === 0 && range.end > range.start) {
        const segment = {
          id: newId(),
          start: range.start,
          end: range.end,
          style: { ...next.style.webcam },
          transition: "cut" as const,
          transitionDur: 0.45,
          outro: false,
        };
        next = { ...next, webcamSegs: [segment] };
      }
    }
    return next;
  };

  const set = (next: EditorState) => {
    if (closed) return;
    states.set(settle(next));
    afterChange();
  };
  const update = (change: (s: EditorState) => EditorState) => set(change(states.get()));
  /** A change made by loading the recording or its project, not by the user. */
  const load = (change: (s: EditorState) => EditorState) => {
    loading++;
    try {
      update(change);
    } finally {
      loading--;
    }
  };

  const clearTimer = (handle: unknown) => {
    if (handle !== null) deps.clearTimeout(handle);
  };

  // The save being written, so that one asked for before the program ends can be waited for.
  let writing: Promise<void> | null = null;
  function save(): Promise<void> {
    const run = write().finally(() => {
      if (writing === run) writing = null;
    });
    writing = run;
    return run;
  }

  async function write() {
    const s = states.get();
    if (!canSave(s)) return;
    const text = saveText(projectDocument(s));
    if (text === baseText) return;
    set({ ...states.get(), saveStatus: "saving" });
    try {
      await deps.writeRecordingText(projectName, text);
      baseText = text;
      set({ ...states.get(), saveStatus: "saved" });
    } catch (error) {
      deps.log("project save failed", error);
      set({ ...states.get(), saveStatus: "idle" });
    }
  }

  const saveNow = () => {
    clearTimer(saveTimer);
    saveTimer = null;
    return save();
  };

  // Before the program ends: the save still waiting for its timer, or the one being written.
  const saveBeforeExit = (): Promise<void> =>
    saveTimer !== null && canSave(states.get()) ? saveNow() : (writing ?? Promise.resolve());
  const stopSavingBeforeExit = deps.saveBeforeExit(saveBeforeExit);

  const pushNow = () => {
    clearTimer(undoTimer);
    undoTimer = null;
    const s = states.get();
    set({ ...s, history: pushHistory(s.history, snapshotOf(projectDocument(s))) });
  };

  const afterChange = () => {
    const s = states.get();
    loadPictures(s);
    const key = s.layers.map((l) => `${l.kind}:${l.gate}:${l.normalize}`).join(",");
    if (key !== cleanupKey) {
      cleanupKey = key;
      cleanup.update(s.layers);
    }
    if (!s.projectLoaded || !s.ready) return;
    const fields = documentFields(s);
    if (seenFields && fields.every((f, i) => f === seenFields![i])) return;
    seenFields = fields;
    const doc = projectDocument(s);
    const text = saveText(doc);
    const byLoad = loading > 0;
    if (text !== seenText) {
      seenText = text;
      // A load's change while no edit waits to be written is the file as it will read again.
      if (byLoad && saveTimer === null && writing === null) baseText = text;
      else if (canSave(s) && text !== baseText) {
        clearTimer(saveTimer);
        saveTimer = deps.setTimeout(() => {
          saveTimer = null;
          void save();
        }, SAVE_DELAY_MS);
      }
    }
    const snapshot = snapshotOf(doc);
    if (snapshot === seenSnapshot) return;
    seenSnapshot = snapshot;
    if (s.history.index < 0) {
      set({ ...s, history: startHistory(snapshot) });
      return;
    }
    if (byLoad && undoTimer === null) {
      set({ ...s, history: amendHistory(s.history, snapshot) });
      return;
    }
    clearTimer(undoTimer);
    undoTimer = deps.setTimeout(pushNow, UNDO_DELAY_MS);
  };

  const cleanup: AudioCleanup<AudioBuffer> = createAudioCleanup<AudioBuffer>(
    {
      layers: () => states.get().layers,
      apply: (kind, buffer) => load((s) => ({ ...s, layers: s.layers.map((l) => (l.kind === kind ? { ...l, buffer } : l)) })),
      element: (kind) => audioEls.get(kind) ?? null,
    },
    deps.cleanupPlatform,
  );

  // Pictures the style names, each asked for once per editor until it loads; then the stickers.
  function loadPictures(s: EditorState) {
    for (const key of styleImages(s.style)) {
      const path = key.slice(4);
      const what = key.startsWith("img:") ? "background image" : "cursor image";
      if (requested.has(key)) continue;
      requested.add(key);
      deps
        .readImageDataUrl(path)
        .then((url) => deps.loadPicture(key, url))
        .then((loaded) => {
          if (!loaded) throw new Error("the picture did not decode");
          update((x) => ({ ...x, imageTick: x.imageTick + 1 }));
        })
        .catch((error) => {
          // Another attempt is made when the style names the picture again.
          requested.delete(key);
          if (!closed) deps.log(`${what} failed to load`, error);
        });
    }
    // Stickers are asked for again whenever the effect list changes: the media cache answers a
    // loaded one at once and shares one in flight, and a failed one is tried anew.
    if (s.fx === stickersSeen) return;
    stickersSeen = s.fx;
    for (const e of s.fx) {
      if (e.kind !== "sticker" || e.source === "emoji" || !e.file) continue;
      void deps.loadSticker(e.file, deps.fileUrl(dir, e.file), e.source === "gif");
    }
  }

  const stepTo = (step: HistoryStep) => {
    const s = states.get();
    if (step.snapshot === null) return;
    const project = parseProject(step.snapshot);
    if (!project) {
      deps.log("could not restore that history step");
      set({ ...s, history: step.history });
      return;
    }
    const next = settle(applyProject({ ...s, history: step.history }, project));
    // The history already holds this step; what it reads back as must not push a new entry.
    seenSnapshot = snapshotOf(projectDocument(next));
    set(next);
  };

  const flushUndo = () => {
    if (undoTimer !== null) pushNow();
  };

  // Loading: every part starts at once; each checks that the editor is still open before it stores.
  const alive = () => !closed;

  function loadTrack() {
    deps
      .readMouseData(meta.id)
      .then((file) => toPointerTrack(file, meta))
      .catch((error) => {
        deps.log("mouse data missing", error);
        return emptyPointerTrack;
      })
      .then((track) => alive() && load((s) => ({ ...s, track })));
  }

  function loadVideo() {
    const v = deps.createVideo();
    v.crossOrigin = "anonymous";
    v.preload = "auto";
    v.muted = true;
    v.addEventListener("loadedmetadata", () => {
      if (!alive()) return;
      const d = v.duration;
      const duration = Number.isFinite(d) && d > 0 ? d : meta.durationMs / 1000;
      load((s) => ({
        ...s,
        duration,
        clips: s.clips.length > 0 ? s.clips : firstClips(duration),
        ready: true,
      }));
    });
    v.src = deps.fileUrl(dir, meta.videoFile);
    video = v;
  }

  const firstClips = (duration: number) =>
    meta.pauses.length > 0
      ? clipsFromPauses(duration, meta.pauses, meta.firstFrameOffsetMs, clipIds)
      : wholeClip(duration, clipIds);

  async function loadAudioAndWebcam() {
    const layers: AudioLayer[] = [];
    for (const [track, kind] of [
      [meta.mic, "mic"],
      [meta.systemAudio, "system"],
    ] as const) {
      if (!track) continue;
      const layer = await deps.loadAudioLayer(meta, dir, track, kind);
      if (!alive()) return;
      if (layer) layers.push(layer);
    }
    for (const layer of layers) {
      const element = deps.createAudio();
      element.preload = "auto";
      element.src = layer.url;
      audioEls.set(layer.kind, element);
    }
    load((s) => layersLoaded(s, layers));

    const timing = await deps.loadWebcamTiming(meta).catch(() => null);
    if (!timing || !alive()) return;
    const w = deps.createVideo();
    w.crossOrigin = "anonymous";
    w.preload = "auto";
    w.muted = true;
    const url = deps.fileUrl(dir, meta.id + ".webcam.webm");
    const onMeta = () => {
      w.removeEventListener("loadedmetadata", onMeta);
      void deps.mediaDuration(w).then((duration) => {
        if (!alive()) return;
        load((s) => ({ ...s, webcamTake: { url, startVideoSec: timing.startVideoSec, duration } }));
      });
    };
    w.addEventListener("loadedmetadata", onMeta);
    w.src = url;
    webcam = w;
  }

  // A file that reads as text but is no project is kept aside once (replacing an older one), and
  // saving goes on over it; one that does not read at all stops saving, as it may hold a project.
  async function loadProject() {
    const file = await readProjectFile(deps.readProjectText, projectName);
    if (!alive()) return;
    let unreadable: string | null = null;
    let keptAs: string | null = null;
    if (file.kind === "unreadable" && file.text !== undefined) {
      const aside = meta.id + unreadableProjectSuffix;
      try {
        await deps.writeRecordingText(aside, file.text);
        keptAs = aside;
        deps.log(`${projectName} unreadable, kept as ${aside}`, file.reason);
      } catch (error) {
        unreadable = `${file.reason}; it could not be kept aside: ${reasonOf(error)}`;
      }
      if (!alive()) return;
    } else if (file.kind === "unreadable") {
      unreadable = file.reason;
    }
    if (unreadable !== null) deps.log(`${projectName} unreadable, not saving`, unreadable);
    // A saved project is as the user left it: its webcam segments (none, too) are not filled in.
    load((s) => {
      const base = file.kind === "project" ? { ...applyProject(s, file.project), webcamSegChecked: true } : s;
      return { ...base, projectLoaded: true, projectUnreadable: unreadable, projectKeptAs: keptAs };
    });
  }

  loadTrack();
  loadVideo();
  void loadAudioAndWebcam();
  void loadProject();

  const ids: OpsEnv = { newId, newClipId: clipIds };
  function run<A extends unknown[]>(op: EditOp<A>, ...args: A): void {
    let actions: readonly OpAction[] = [];
    update((s) =>
      viewed(s, (v) => {
        const out = op(v, ...args);
        if (!("actions" in out)) return out;
        actions = out.actions;
        return out.state;
      }),
    );
    // A section preview asked for on the next turn needs the new section rendered first.
    if (playback && actions.length > 0) runActions(actions, playback, (step) => void deps.setTimeout(step, 0));
  }

  const clock = {
    get: clockStore.get,
    subscribe: clockStore.subscribe,
    setTime: (time: number) => !closed && clockStore.set({ ...clockStore.get(), time }),
    setPlaying: (playing: boolean) => !closed && clockStore.set({ ...clockStore.get(), playing }),
    setSectionPreview: (sectionPreview: SectionPreview | null) =>
      !closed && clockStore.set({ ...clockStore.get(), sectionPreview }),
  };

  return {
    meta,
    dir,
    state: { get: states.get, subscribe: states.subscribe },
    clock,
    derived: () => derive(states.get()),
    clipId: clipIds,
    video: () => video,
    webcam: () => webcam,
    audioElements: () => audioEls,
    update,
    view: () => withClock(states.get()),
    run,
    ids,
    imports: {
      recordingId: meta.id,
      openDialog: deps.openDialog,
      importMedia: deps.importMedia,
      apply: (change) => update((s) => viewed(s, change)),
      log: deps.log,
    },
    presets: {
      saveDialog: deps.saveDialog,
      openDialog: deps.openDialog,
      writeTextFile: deps.writeTextFile,
      readTextAbs: deps.readTextAbs,
      apply: (change) => update((s) => viewed(s, change)),
      log: deps.log,
    },
    patch: (list, id, p) => update((s) => viewed(s, (v) => patchElement(v, list, id, p))),
    patchLayer(kind, p) {
      const settings: LayerPatch = Object.fromEntries(Object.entries(p).filter(([key]) => layerSettings.includes(key)));
      update((s) => viewed(s, (v) => patchAudioLayer(v, kind, settings)));
    },
    selectBlock: (id) => run(selectBlock, id),
    clearEditModes: () => update((s) => viewed(s, clearModes)),
    openExport: () => update((s) => ({ ...s, exportOpen: true })),
    setPlayback(ops) {
      playback = ops;
    },
    undo() {
      flushUndo();
      stepTo(undoStep(states.get().history));
    },
    redo() {
      flushUndo();
      stepTo(redoStep(states.get().history));
    },
    async rename(name) {
      const trimmed = name.trim();
      try {
        await deps.renameRecording(meta.id, trimmed);
      } catch (error) {
        deps.log("rename failed", error);
        return false;
      }
      if (alive()) callbacks.onRenamed(trimmed);
      return true;
    },
    back() {
      if (canSave(states.get())) void saveNow();
      callbacks.onBack();
    },
    close() {
      if (closed) return;
      if (saveTimer !== null && canSave(states.get())) void saveNow();
      closed = true;
      stopSavingBeforeExit();
      clearTimer(saveTimer);
      clearTimer(undoTimer);
      saveTimer = undoTimer = null;
      cleanup.dispose();
      release(video);
      release(webcam);
      for (const element of audioEls.values()) release(element);
      playback = null;
    },
  };
}
