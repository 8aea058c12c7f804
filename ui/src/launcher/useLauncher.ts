import { useEffect, useMemo, useRef, useState } from "react";
import { exportPieces } from "../bridge/commands";
import {
  BORDER_LABEL,
  COUNTDOWN_LABEL,
  closeOverlay,
  openCountdown,
  openRecordingBorder,
  openRegionPicker,
  openTeleprompter,
} from "../bridge/overlays";
import { joinRecordingPath } from "../bridge/assets";
import type { CaptureKind, MonRect, MonitorEntry, Region, WindowEntry } from "../bridge/types";
import {
  COUNTDOWN_WAIT_MS,
  IDLE_HEIGHT,
  IDLE_WIDTH,
  MAX_WINDOW_THUMBS,
  PILL_HEIGHT,
  PILL_WIDTH,
  RESTART_PAUSE_MS,
  THUMB_WIDTH,
  WEBCAM_CHUNK_BYTES,
  keptMonitorIndex,
  keptWindow,
  rectOf,
  pieceRanges,
  pillMonitor,
  pillPlacement,
  recordOptions,
  recordedArea,
  recordingMonitor,
  usableRegion,
} from "./choices";
import { pixelRatio } from "../base/pixelRatio";
import { roundedRectShape, stadiumShape } from "../base/windowShape";
import { settled } from "../framework/settled";
import { useCompositing } from "../bridge/compositing";
import type { LauncherDeps } from "./deps";
import { WebcamTake, probeCameras, type Camera, type WebcamClip } from "./webcam";

export type DeviceMenu = "mic" | "cam";

// The launcher's window leaves the screen before the picker's still is taken.
export const STILL_AFTER_HIDE_MS = 150;
// The window comes up cut to nothing and is revealed once its card is whole; at the latest this
// long after the page mounted, with what it has then.
export const REVEAL_DEADLINE_MS = 2500;

export interface LauncherState {
  mode: CaptureKind;
  monitors: MonitorEntry[];
  chosenMonitor: number;
  windows: WindowEntry[];
  chosenWindow: number | null;
  region: Region | null;
  fps: 30 | 60;
  screenThumbs: Record<number, string>;
  windowThumbs: Record<number, string>;
  mic: boolean;
  micDevices: string[];
  /** Empty for the default input. */
  micDevice: string;
  systemAudio: boolean;
  webcam: boolean;
  cameras: Camera[];
  cameraId: string;
  keystrokes: boolean;
  menu: DeviceMenu | null;
  recording: boolean;
  paused: boolean;
  elapsed: number;
  busy: boolean;
  error: string | null;
}

const INITIAL: LauncherState = {
  mode: "monitor",
  monitors: [],
  chosenMonitor: 1,
  windows: [],
  chosenWindow: null,
  region: null,
  fps: 60,
  screenThumbs: {},
  windowThumbs: {},
  mic: false,
  micDevices: [],
  micDevice: "",
  systemAudio: true,
  webcam: false,
  cameras: [],
  cameraId: "",
  keystrokes: true,
  menu: null,
  recording: false,
  paused: false,
  elapsed: 0,
  busy: false,
  error: null,
};

const ignore = (): void => undefined;
const errorText = (error: unknown) => String(error);

// The webcam clip and its timing file, beside the recording.
async function storeWebcamClip(deps: LauncherDeps, id: string, clip: WebcamClip): Promise<void> {
  const folder = await deps.recordingsDir();
  const path = joinRecordingPath(folder, `${id}.webcam.webm`);
  const blob = clip.blob;
  async function* pieces() {
    for (const [start, end] of pieceRanges(blob.size, WEBCAM_CHUNK_BYTES)) {
      yield new Uint8Array(await blob.slice(start, end).arrayBuffer());
    }
  }
  await exportPieces(deps, path, pieces());
  await deps.writeRecordingText(`${id}.webcam.json`, JSON.stringify({ startEpochMs: clip.startEpochMs }));
}

/** The launcher's state and its actions; the view only draws them. */
export function useLauncher(deps: LauncherDeps) {
  const [state, setState] = useState(INITIAL);
  // The actions run across many renders; they read and write the state through this copy,
  // which is always the newest.
  const live = useRef(state);
  const set = (patch: Partial<LauncherState> | ((s: LauncherState) => Partial<LauncherState>)) => {
    const next = { ...live.current, ...(typeof patch === "function" ? patch(live.current) : patch) };
    live.current = next;
    setState(next);
  };

  const cardRef = useRef<HTMLDivElement | null>(null);
  const lastHeight = useRef(IDLE_HEIGHT);
  // Without a compositor the idle window is cut to the card (its clear corners would show black);
  // with one it stays whole, so that the card's corners keep their smooth edge. The card's height
  // and corner radius as last measured, and the height the window was last cut to (null while it
  // has another shape or none).
  const solid = useCompositing(deps.compositing) === false;
  const solidNow = useRef(solid);
  solidNow.current = solid;
  const cardHeight = useRef(IDLE_HEIGHT);
  const cardRadius = useRef(0);
  const cutHeight = useRef<number | null>(null);
  // Off from the moment the pill is being placed until the idle window is back (placePill and
  // restoreLauncher): the card reflows in the narrower window before the view switches, and must
  // not size the pill.
  const fitting = useRef(true);
  // Until revealed the window shows nothing, and is given no shape; the last sizing to the card
  // is awaited before it is.
  const revealed = useRef(false);
  const lastFit = useRef<Promise<void>>(Promise.resolve());
  const cardWhole = useRef<(() => void) | null>(null);
  const generation = useRef(0);
  const take = useRef<WebcamTake | null>(null);
  take.current ??= new WebcamTake(deps.camera);
  const timer = useRef<ReturnType<typeof setInterval> | null>(null);

  const actions = useMemo(() => {
    const webcam = () => take.current!;
    const overlays = { windows: deps.windows, onError: (text: string) => set({ error: text }) };

    const stopTimer = () => {
      if (timer.current !== null) clearInterval(timer.current);
      timer.current = null;
    };
    const startTimer = () => {
      stopTimer();
      timer.current = setInterval(() => set((s) => ({ elapsed: s.elapsed + 1 })), 1000);
    };

    const refreshMonitors = async () => {
      try {
        const monitors = await deps.listMonitors();
        set((s) => ({ monitors, chosenMonitor: keptMonitorIndex(monitors, s.chosenMonitor) }));
        // Without monitors there are no thumbnails to wait for.
        if (monitors.length === 0) cardWhole.current?.();
      } catch (error) {
        set({ error: errorText(error) });
        cardWhole.current?.();
      }
    };

    const refreshWindows = async () => {
      try {
        const windows = await deps.listWindows();
        set((s) => ({ windows, chosenWindow: keptWindow(windows, s.chosenWindow) }));
      } catch {
        // the previous list stays
      }
    };

    const loadMicrophones = async () => {
      try {
        set({ micDevices: await deps.listAudioInputs() });
      } catch {
        // only the default microphone is offered
      }
    };

    const chooseMode = (mode: CaptureKind) => {
      if (mode === live.current.mode) return;
      set({ mode, region: null });
      if (mode === "window") void refreshWindows();
    };

    const onFocus = () => {
      // Focused as it comes up, before the card shows: its lists and thumbnails are being taken.
      if (live.current.recording || !revealed.current) return;
      void refreshMonitors();
      if (live.current.mode === "window") void refreshWindows();
      // A new list object takes the screen thumbnails again.
      else set((s) => ({ monitors: [...s.monitors] }));
    };

    // Each run is a generation; an older one stops before its next request and its late
    // answers are dropped.
    const loadThumbnails = async (mode: CaptureKind, windows: WindowEntry[], monitors: MonitorEntry[]) => {
      const mine = ++generation.current;
      const current = () => generation.current === mine;
      const jobs =
        mode === "window"
          ? windows.slice(0, MAX_WINDOW_THUMBS).map((w) => ({
              take: () => deps.windowThumbnail(w.hwnd, THUMB_WIDTH),
              keep: (url: string) => set((s) => ({ windowThumbs: { ...s.windowThumbs, [w.hwnd]: url } })),
            }))
          : monitors.map((m) => ({
              take: () => deps.screenThumbnail(rectOf(m), THUMB_WIDTH),
              keep: (url: string) => set((s) => ({ screenThumbs: { ...s.screenThumbs, [m.index]: url } })),
            }));
      for (const job of jobs) {
        if (!current()) return;
        const url = await job.take().catch(() => null);
        if (url !== null && current()) job.keep(url);
      }
      // Only the newest run's pictures are the card's: an older one's end says nothing.
      if (jobs.length > 0 && current()) cardWhole.current?.();
    };

    const toggleMic = () => set((s) => ({ mic: !s.mic, menu: null }));

    const toggleWebcam = async () => {
      if (live.current.webcam) {
        set({ webcam: false, menu: null });
        return;
      }
      set({ webcam: true, menu: null });
      try {
        const cameras = await probeCameras(deps.camera);
        set((s) => ({
          cameras,
          cameraId: cameras.some((c) => c.deviceId === s.cameraId) ? s.cameraId : (cameras[0]?.deviceId ?? ""),
        }));
      } catch {
        set({ webcam: false, error: "Webcam access denied" });
      }
    };

    const toggleMenu = (menu: DeviceMenu) => set((s) => ({ menu: s.menu === menu ? null : menu }));

    // Without a compositor the picker's window cannot show the screen under it: it shows a still
    // taken once the launcher has left the screen. Null with a compositor or when none is had.
    const takeStill = async (monitor: MonitorEntry): Promise<string | null> => {
      if (await deps.compositing.read().catch(() => true)) return null;
      await deps.sleep(STILL_AFTER_HIDE_MS);
      try {
        return await deps.stills.create(await deps.screenThumbnail(rectOf(monitor), monitor.width));
      } catch {
        return null;
      }
    };

    const openPicker = async () => {
      set({ error: null });
      const s = live.current;
      const monitor = s.monitors.find((m) => m.index === s.chosenMonitor) ?? s.monitors[0];
      if (!monitor) return;
      // An existing picker is closed by openRegionPicker, before it makes the new one.
      await deps.hideLauncher().catch(ignore);
      const still = await takeStill(monitor);
      let shown = false;
      const showOnce = () => {
        if (shown) return;
        shown = true;
        if (still) deps.stills.revoke(still);
        void deps.showLauncher().catch(ignore);
      };
      // Listening before the picker exists, so its answer cannot be missed.
      const stopListening = await deps
        .onceRegion((region) => {
          if (usableRegion(region)) {
            set({ region: rectOf(region) });
          }
          showOnce();
        })
        .catch(() => ignore);
      const picker = await openRegionPicker(rectOf(monitor), overlays, still);
      // A picker gone without an answer takes the listener with it.
      const giveUp = () => {
        stopListening();
        showOnce();
      };
      if (!picker) return giveUp();
      picker.once("destroyed", giveUp);
    };

    const showTeleprompter = () => openTeleprompter(overlays).then(ignore, ignore);

    const closeBorder = () => closeOverlay(BORDER_LABEL, overlays);

    const runCountdown = async (rect: MonRect) => {
      await openCountdown(rect, overlays);
      await deps.sleep(COUNTDOWN_WAIT_MS);
      await closeOverlay(COUNTDOWN_LABEL, overlays);
    };

    const cutToCard = async (height: number) => {
      cutHeight.current = height;
      await settled(() => deps.own.setShape(roundedRectShape(IDLE_WIDTH, height, cardRadius.current)));
    };
    const leaveWhole = async () => {
      cutHeight.current = null;
      await settled(() => deps.own.setShape(null));
    };
    // The idle window's shape for the desktop as it is now.
    const shapeIdle = () => (solidNow.current ? cutToCard(cardHeight.current) : leaveWhole());

    // Once the card is whole: the window follows its size, the card is drawn at it, and only then
    // does the window show, in its idle shape.
    const reveal = async () => {
      if (revealed.current) return;
      await deps.afterDrawn();
      await lastFit.current;
      await deps.afterDrawn();
      if (revealed.current || live.current.recording) return;
      revealed.current = true;
      await shapeIdle();
      // Only now do the held pages load: main's page loading beside the launcher's start held
      // its frames back by seconds.
      void deps.painted();
    };

    const placePill = async (monitor: MonitorEntry) => {
      fitting.current = false;
      cutHeight.current = null;
      const scale = pixelRatio(await deps.own.scaleFactor().catch(() => 1));
      await deps.own.setSize({ width: PILL_WIDTH, height: PILL_HEIGHT });
      // Cut to the pill: its clear corners show nothing of the page on any desktop, with or
      // without a compositor.
      await settled(() => deps.own.setShape(stadiumShape(PILL_WIDTH, PILL_HEIGHT)));
      await deps.own.setAlwaysOnTop(true);
      const spot = pillPlacement(monitor, scale);
      await deps.own.setPosition({ x: spot.x, y: spot.y }, "physical");
    };

    const restoreLauncher = async (show: boolean) => {
      try {
        if (!show) await deps.own.hide();
        // Whole before it is sized, or cut once it is: either way it never shows past the card.
        if (!solidNow.current) await leaveWhole();
        await deps.own.setSize({ width: IDLE_WIDTH, height: lastHeight.current });
        if (solidNow.current) await cutToCard(cardHeight.current);
        await deps.own.center();
        if (show) {
          await deps.own.show();
          await deps.own.setFocus();
        }
      } finally {
        fitting.current = true;
      }
    };

    const beginRecording = async () => {
      const s = live.current;
      const monitor = recordingMonitor(s.mode, s.monitors, s.chosenMonitor);
      const area = recordedArea(s.mode, monitor, s.windows, s.chosenWindow, s.region);
      if (area) await openRecordingBorder(area.rect, area.hwnd, overlays);
      const pill = pillMonitor(s.monitors, area?.rect ?? null, monitor);
      if (pill) {
        await placePill(pill);
        set({ recording: true });
        await runCountdown(area?.rect ?? rectOf(pill));
      }
      if (s.webcam) await webcam().start(s.cameraId || null);
      await deps.startRecording(recordOptions(s));
      set({ paused: false, elapsed: 0 });
      startTimer();
    };

    // A start, start over or stop that failed: nothing of the recording stays on screen, and the
    // launcher comes back with the error.
    const recover = async (error: unknown) => {
      stopTimer();
      await webcam().stop().catch(ignore);
      await closeBorder();
      set({ recording: false });
      await restoreLauncher(true).catch(ignore);
      set({ error: errorText(error) });
    };

    // Runs one user action at a time; a second one while it runs is dropped.
    const exclusive = async (action: () => Promise<void>) => {
      if (live.current.busy) return;
      set({ busy: true });
      try {
        await action();
      } finally {
        set({ busy: false });
      }
    };

    const record = () =>
      exclusive(async () => {
        set({ error: null });
        const s = live.current;
        if (s.mode === "region" && !s.region) return set({ error: "Select an area first" });
        if (s.mode === "window" && s.chosenWindow === null) return set({ error: "Pick a window first" });
        await beginRecording().catch(recover);
      });

    const togglePause = () =>
      exclusive(async () => {
        try {
          const paused = !live.current.paused;
          if (paused) {
            await deps.pauseRecording();
            set({ paused: true });
            stopTimer();
          } else {
            await deps.resumeRecording();
            set({ paused: false });
            startTimer();
          }
          await deps.emitPaused(paused);
        } catch (error) {
          set({ error: errorText(error) });
        }
      });

    const startOver = () =>
      exclusive(async () => {
        try {
          stopTimer();
          await webcam().stop().catch(ignore);
          await deps.cancelRecording();
          await closeBorder();
          await deps.emitPaused(false);
          set({ paused: false, elapsed: 0 });
          await deps.sleep(RESTART_PAUSE_MS);
          await beginRecording();
        } catch (error) {
          await recover(error);
        }
      });

    const stopAndEdit = () =>
      exclusive(async () => {
        try {
          const meta = await deps.stopRecording();
          await closeBorder();
          await deps.emitPaused(false);
          stopTimer();
          set({ paused: false, recording: false });
          await restoreLauncher(false);
          const clip = await webcam()
            .stop()
            .catch(() => null);
          if (clip && clip.blob.size > 0) await storeWebcamClip(deps, meta.id, clip);
          await deps.emitRecorded(meta);
          await deps.showStudio();
        } catch (error) {
          await recover(error);
        }
      });

    const hide = async () => {
      await deps.showStudio().catch(ignore);
      await deps.hideLauncher().catch(ignore);
    };

    // The idle window follows the card's height; changes under 2 pixels are left alone. Cut to
    // the card, a window that grows is sized before it is cut and one that shrinks is cut first,
    // so that in between it never shows past the card.
    const fitWindow = async (height: number, radius: number) => {
      const rounded = Math.ceil(height);
      if (!fitting.current || live.current.recording || rounded <= 0) return;
      cardHeight.current = rounded;
      const size = () => deps.own.setSize({ width: IDLE_WIDTH, height: rounded }).catch(ignore);
      const resize = Math.abs(rounded - lastHeight.current) >= 2;
      const shrinks = rounded < lastHeight.current;
      if (resize) lastHeight.current = rounded;
      if (resize && !shrinks) await size();
      const recut = rounded !== cutHeight.current || radius !== cardRadius.current;
      cardRadius.current = radius;
      if (solidNow.current && recut && revealed.current) await cutToCard(rounded);
      if (resize && shrinks) await size();
    };

    return {
      refreshMonitors,
      refreshWindows,
      loadMicrophones,
      chooseMode,
      onFocus,
      loadThumbnails,
      toggleMic,
      toggleWebcam,
      toggleMenu,
      openPicker,
      showTeleprompter,
      record,
      togglePause,
      startOver,
      stopAndEdit,
      hide,
      fitWindow,
      shapeIdle,
      reveal,
      stopTimer,
      chooseMonitor: (index: number) => set({ chosenMonitor: index }),
      chooseWindow: (hwnd: number) => set({ chosenWindow: hwnd }),
      chooseFps: (fps: 30 | 60) => set({ fps }),
      chooseMicDevice: (micDevice: string) => set({ micDevice }),
      chooseCamera: (cameraId: string) => set({ cameraId }),
      toggleSystemAudio: () => set((s) => ({ systemAudio: !s.systemAudio })),
      toggleKeystrokes: () => set((s) => ({ keystrokes: !s.keystrokes })),
      attachPreview: (element: HTMLVideoElement | null) => webcam().attachPreview(element),
    };
    // The setters write through `live`; only the deps make new actions.
  }, [deps]);

  useEffect(() => {
    let gone = false;
    const deadline = setTimeout(() => cardWhole.current?.(), REVEAL_DEADLINE_MS);
    void new Promise<void>((resolve) => (cardWhole.current = resolve)).then(() => {
      cardWhole.current = null;
      clearTimeout(deadline);
      if (!gone) void actions.reveal();
    });
    return () => {
      gone = true;
      clearTimeout(deadline);
    };
  }, [actions]);

  useEffect(() => {
    void actions.refreshMonitors();
    void actions.loadMicrophones();
    void actions.refreshWindows();
    return actions.stopTimer;
  }, [actions]);

  useEffect(() => {
    window.addEventListener("focus", actions.onFocus);
    return () => window.removeEventListener("focus", actions.onFocus);
  }, [actions]);

  useEffect(() => {
    if (live.current.recording) return;
    void actions.loadThumbnails(state.mode, state.windows, state.monitors);
  }, [actions, state.mode, state.windows, state.monitors]);
  // Unmounting ends the last thumbnail run.
  useEffect(() => () => void (generation.current += 1), []);

  // A compositor that starts or stops while the card is up changes its window's shape; the window
  // starts whole, and a take ends with the shape of the desktop as it is then.
  const shapedSolid = useRef(false);
  useEffect(() => {
    if (solid === shapedSolid.current) return;
    shapedSolid.current = solid;
    if (!live.current.recording && revealed.current) void actions.shapeIdle();
  }, [actions, solid]);

  useEffect(() => {
    const card = cardRef.current;
    if (state.recording || !card || typeof ResizeObserver === "undefined") return;
    let frame = 0;
    const observer = new ResizeObserver(() => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        const radius = parseFloat(getComputedStyle(card).borderTopLeftRadius) || 0;
        lastFit.current = actions.fitWindow(card.getBoundingClientRect().height, radius);
      });
    });
    observer.observe(card);
    return () => {
      observer.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, [actions, state.recording]);

  return { state, actions, cardRef };
}

export type LauncherActions = ReturnType<typeof useLauncher>["actions"];
