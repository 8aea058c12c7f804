// The reference recording's pointer and keystroke file: the pointer glides between the page's
// controls (with a small hand tremor while it moves, still while it rests), clicks "Save", the
// name field and twice more, types a name into the field and saves with Ctrl+S.
import { smoothstep } from "../../base/math";
import type { MouseSample, MouseTrack, RecordingMeta } from "../../bridge/types";
import { toPointerTrack } from "../../render/camera/pointer";
import type { PointerTrack } from "../../render/types";
import {
  CLICK_HOLD_S,
  REFERENCE_FPS,
  REFERENCE_H,
  REFERENCE_SECONDS,
  REFERENCE_W,
  SAVE_SHORTCUT_S,
  TYPED_TEXT,
  TYPE_START_S,
  TYPE_STEP_S,
  centreOf,
  referenceBoxes as B,
  referenceClicks,
} from "./layout";

/** The recorded screen is the left monitor; the video's first frame came 40 ms after the start. */
export const referenceMeta: RecordingMeta = {
  id: "rec-1765000000000",
  videoFile: "rec-1765000000000.mp4",
  width: REFERENCE_W,
  height: REFERENCE_H,
  fps: REFERENCE_FPS,
  monitor: { x: 0, y: 0, width: REFERENCE_W, height: REFERENCE_H },
  captureKind: "monitor",
  crop: null,
  mic: null,
  systemAudio: null,
  pauses: [],
  startedAtMs: 1765000000000,
  durationMs: REFERENCE_SECONDS * 1000,
  firstFrameOffsetMs: 40,
};

/** The ".webcam.json" content: the webcam take starts with the video's first frame. */
export const referenceWebcamTiming = { startEpochMs: referenceMeta.startedAtMs + referenceMeta.firstFrameOffsetMs };

const button = centreOf(B.button);
const nameField = { x: B.name.x + 300, y: B.name.y + 25 };
const email = centreOf(B.email);

/** [video seconds, x, y]: the pointer rests where two neighbours agree. */
const WAYPOINTS: readonly (readonly [number, number, number])[] = [
  [0, 960, 560],
  [2.5, 700, 300],
  [4.6, button.x - 40, button.y - 20],
  [5.5, button.x, button.y],
  [8, button.x, button.y],
  [10, 800, 520],
  [11.8, 1000, 460],
  [12.8, email.x - 80, email.y],
  [13.6, email.x + 60, email.y + 10],
  [15, 1100, 600],
  [17, 620, 880],
  [20, 900, 800],
  [22.2, nameField.x, nameField.y],
  [28, nameField.x, nameField.y],
  [30, 960, 540],
  [32, 760, 420],
  [34, 1160, 420],
  [36, 1160, 680],
  [38, 760, 680],
  [41, 500, 300],
  [43, 560, 640],
  [45.2, 620, 660],
  [47, 700, 600],
  [49, 1500, 860],
  [60, 1500, 860],
];

function pointerAtTime(t: number): { x: number; y: number } {
  let i = 0;
  while (i < WAYPOINTS.length - 2 && WAYPOINTS[i + 1][0] <= t) i++;
  const [t0, x0, y0] = WAYPOINTS[i];
  const [t1, x1, y1] = WAYPOINTS[i + 1];
  const f = smoothstep((t - t0) / (t1 - t0));
  const moving = x0 !== x1 || y0 !== y1 ? Math.sin(Math.PI * f) : 0;
  // A tremor only while the hand moves; at rest the pointer stays exactly put.
  return {
    x: x0 + (x1 - x0) * f + 2.5 * moving * Math.sin(t * 23),
    y: y0 + (y1 - y0) * f + 2.5 * moving * Math.cos(t * 19),
  };
}

const pressedAt = (t: number) => referenceClicks.some((c) => t >= c && t < c + CLICK_HOLD_S);

/** The ".mouse.json" content: milliseconds since the start instant and screen pixels, as recorded. */
export function referenceMouseTrack(): MouseTrack {
  const ms = (s: number) => Math.round(referenceMeta.firstFrameOffsetMs + s * 1000);
  const samples: MouseSample[] = [];
  // Polled at 250 Hz, stored only on change, as the tracker does.
  for (let k = 0; k <= REFERENCE_SECONDS * 250; k++) {
    const t = k / 250;
    const p = pointerAtTime(t);
    const sample: MouseSample = [ms(t), Math.round(p.x), Math.round(p.y), pressedAt(t) ? 1 : 0];
    const last = samples[samples.length - 1];
    if (!last || last[1] !== sample[1] || last[2] !== sample[2] || last[3] !== sample[3]) samples.push(sample);
  }
  const clicks = referenceClicks.map((c) => {
    const p = pointerAtTime(c);
    return { t: ms(c), x: Math.round(p.x), y: Math.round(p.y), button: 0 };
  });
  const keys = [...TYPED_TEXT].map((ch, i) => ({
    t: ms(TYPE_START_S + i * TYPE_STEP_S),
    // Capitals are typed with Shift, as the tracker reports them: upper-case names, the Shift bit.
    mods: ch !== " " && ch === ch.toUpperCase() ? 4 : 0,
    key: ch === " " ? "Space" : ch.toUpperCase(),
  }));
  keys.push({ t: ms(SAVE_SHORTCUT_S), mods: 1, key: "Ctrl" }, { t: ms(SAVE_SHORTCUT_S + 0.05), mods: 1, key: "S" });
  return { samples, clicks, keys };
}

/** The file as the studio reads it: video seconds and picture pixels. */
export function referenceTrack(): PointerTrack {
  return toPointerTrack(referenceMouseTrack(), referenceMeta);
}
