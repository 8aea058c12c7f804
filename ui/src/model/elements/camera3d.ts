// 3D camera moves: a block travels from one pose of the card to another.
import { asRecord, isFiniteNumber, isPresent, numberOr, oneOf, presentOr, type JsonRecord, type StoredValue } from "../guards";
import { storedElement } from "./stored";

export interface Pose3D {
  /** Degrees. */
  rx: number;
  ry: number;
  rz: number;
  /** Fractions of the card's width and height. */
  x: number;
  y: number;
  scale: number;
}

export const identityPose: Readonly<Pose3D> = { rx: 0, ry: 0, rz: 0, x: 0, y: 0, scale: 1 };

function pose(changes: Partial<Pose3D>): Pose3D {
  return { ...identityPose, ...changes };
}

export interface Camera3DPreset {
  key: string;
  from: Pose3D;
  to: Pose3D;
  /** Sway amount a new block of this preset starts with. */
  float: number;
}

const isometric = pose({ rx: 18, ry: -26, scale: 0.92 });
const custom = pose({ rx: 10, ry: -14 });

// In panel order; "to" equal to "from" holds the pose.
export const camera3DPresets = [
  { key: "tilt-in", from: pose({ rx: 26, y: 0.06, scale: 0.92 }), to: pose({ rx: 4 }), float: 0.2 },
  { key: "swing-left", from: pose({ ry: -32, x: 0.08, scale: 0.94 }), to: pose({ ry: -6 }), float: 0.2 },
  { key: "swing-right", from: pose({ ry: 32, x: -0.08, scale: 0.94 }), to: pose({ ry: 6 }), float: 0.2 },
  { key: "flip-up", from: pose({ rx: -48, y: 0.18, scale: 0.88 }), to: pose({ rx: 0 }), float: 0.15 },
  { key: "orbit", from: pose({ ry: -18, rx: 6 }), to: pose({ ry: 18, rx: 6 }), float: 0.3 },
  { key: "dolly-push", from: pose({ scale: 0.82, rx: 8 }), to: pose({ scale: 1.08, rx: 2 }), float: 0.25 },
  { key: "dolly-pull", from: pose({ scale: 1.12 }), to: pose({ scale: 0.86, rx: 6 }), float: 0.25 },
  {
    key: "hero-rise",
    from: pose({ rx: 30, ry: -20, y: 0.16, scale: 0.8 }),
    to: pose({ rx: 8, ry: -10, scale: 0.98 }),
    float: 0.35,
  },
  { key: "drift", from: pose({ rx: 3, ry: -3 }), to: pose({ rx: -3, ry: 3 }), float: 0.6 },
  { key: "isometric", from: isometric, to: { ...isometric }, float: 0.3 },
  { key: "spin", from: pose({ rz: -14, scale: 0.9 }), to: pose({ rz: 0 }), float: 0.1 },
  { key: "custom", from: custom, to: { ...custom }, float: 0.2 },
] as const satisfies readonly Camera3DPreset[];

export type Camera3DPresetKey = (typeof camera3DPresets)[number]["key"];

export const camera3DPresetKeys: readonly Camera3DPresetKey[] = camera3DPresets.map((p) => p.key);

export const camera3DEases = ["linear", "smooth", "cinematic", "snappy", "spring"] as const;

/** A preset's poses (fresh copies) and float; any unknown key gets the "custom" row. */
export function presetPoses(key: string): { from: Pose3D; to: Pose3D; float: number } {
  const row: Camera3DPreset = camera3DPresets.find((p) => p.key === key) ?? camera3DPresets[camera3DPresets.length - 1];
  return { from: { ...row.from }, to: { ...row.to }, float: row.float };
}

export interface Camera3DBlock {
  id: string;
  start: number;
  end: number;
  preset: Camera3DPresetKey;
  from: Pose3D;
  to: Pose3D;
  ease: (typeof camera3DEases)[number];
  inDur: number;
  outDur: number;
  float: number;
  floatSpeed: number;
  edgeBlur: number;
  /** Kept as stored; truthy means the card fills the frame. */
  fullFrame: StoredValue;
  shadow: number;
  lighting: number;
  reflection: number;
}

export function normalizePose(v: unknown, fallback: Pose3D): Pose3D {
  const p = asRecord(v);
  return {
    rx: numberOr(p.rx, fallback.rx),
    ry: numberOr(p.ry, fallback.ry),
    rz: numberOr(p.rz, fallback.rz),
    x: numberOr(p.x, fallback.x),
    y: numberOr(p.y, fallback.y),
    scale: numberOr(p.scale, fallback.scale),
  };
}

// Products of stored factors can overflow to infinity (such a field falls back to the identity)
// or give −0, which JSON writes as 0, so a re-read would differ; "+ 0" makes it 0.
function cleanPose(p: Pose3D): Pose3D {
  const n = normalizePose(p, identityPose);
  return { rx: n.rx + 0, ry: n.ry + 0, rz: n.rz + 0, x: n.x + 0, y: n.y + 0, scale: n.scale + 0 };
}

// Older files described a move as a tilt with a slide and a dolly instead of two poses.
function posesFromTilt(c: JsonRecord): { from: Pose3D; to: Pose3D } {
  const speed = numberOr(c.speed, 0.5);
  const dolly = c.dollyDir === "in" ? 1 : c.dollyDir === "out" ? -1 : 0;
  const zoom = numberOr(c.zoom, 1);
  const moveX = numberOr(c.moveX, 0) * 0.15 * speed;
  const moveY = numberOr(c.moveY, 0) * 0.15 * speed;
  const tilt = { rx: numberOr(c.tiltX, 10), ry: numberOr(c.tiltY, -14), rz: 0 };
  return {
    from: cleanPose({ ...tilt, x: -moveX, y: -moveY, scale: zoom * (1 - 0.08 * dolly * speed) }),
    to: cleanPose({ ...tilt, x: moveX, y: moveY, scale: zoom * (1 + 0.08 * dolly * speed) }),
  };
}

export function normalizeCamera3DBlock(v: unknown): Camera3DBlock | null {
  const c = storedElement(v);
  if (!c) return null;
  let preset = oneOf(c.preset, camera3DPresetKeys, "custom");
  let from: Pose3D;
  let to: Pose3D;
  let float = numberOr(c.float, 0.25);
  if (isPresent(c.from) || isPresent(c.to)) {
    const fallback = presetPoses(preset);
    from = normalizePose(c.from, fallback.from);
    to = normalizePose(c.to, fallback.to);
  } else if (isFiniteNumber(c.tiltX) || isFiniteNumber(c.tiltY)) {
    preset = "custom";
    ({ from, to } = posesFromTilt(c));
    float = 0.2;
  } else {
    ({ from, to } = presetPoses(preset === "custom" ? "tilt-in" : preset));
  }
  return {
    id: c.id,
    start: numberOr(c.start, 0),
    end: numberOr(c.end, 1),
    preset,
    from,
    to,
    ease: oneOf(c.ease, camera3DEases, "cinematic"),
    inDur: numberOr(c.inDur, 0.6),
    outDur: numberOr(c.outDur, 0.6),
    float,
    floatSpeed: numberOr(c.floatSpeed, 1),
    edgeBlur: numberOr(c.edgeBlur, 0.35),
    fullFrame: presentOr(c.fullFrame, false),
    shadow: numberOr(c.shadow, 0.6),
    lighting: numberOr(c.lighting, 0.35),
    reflection: numberOr(c.reflection, 0),
  };
}
