// The project document: a recording's whole edit, stored beside it as "<id>.project.json".
import {
  asRecord,
  boolOr,
  boundedOr,
  isPresent,
  isRecord,
  normalizeList,
  numberOr,
  presentOr,
  storedKeys,
  stringOr,
  type StoredValue,
} from "./guards";
import { normalizeBlurRegion, type BlurRegion } from "./elements/blur";
import { normalizeCamera3DBlock, type Camera3DBlock } from "./elements/camera3d";
import { normalizeClip, type Clip } from "./elements/clip";
import { normalizeEffect, type Effect } from "./elements/effect";
import { normalizePopOut, type PopOut } from "./elements/popOut";
import { normalizeSection, type Section } from "./elements/section";
import { normalizeTextOverlay, type TextOverlay } from "./elements/textOverlay";
import { normalizeWebcamSegment, type WebcamSegment } from "./elements/webcamSegment";
import { normalizeZoomBlock, type ZoomBlock } from "./elements/zoom";
import { normalizeStyle, type ProjectStyle } from "./style";

export const projectKind = "pelko-project";
export const projectVersion = 2;
/** The suffix after the recording id. */
export const projectFileSuffix = ".project.json";

// Documents written under the product's former name are still read.
const acceptedKinds: readonly unknown[] = [projectKind, "quillmar-project"];
const acceptedVersions: readonly unknown[] = [1, 2];

export type AudioLayerKind = "mic" | "system";

export interface AudioSettings {
  /** Kept as stored; truthy means the layer plays. */
  enabled: StoredValue;
  volume: number;
  gate: number;
  normalize: boolean;
}

/** Settings per audio layer kind ("mic", "system"). */
export type ProjectAudio = Partial<Record<string, AudioSettings>>;

/** Width and height of the output when the aspect key is "custom". */
export interface CustomAspect {
  w: number;
  h: number;
}

/** In pixels of the recording's content size. */
export interface ProjectCrop {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Project {
  version: typeof projectVersion;
  kind: typeof projectKind;
  zooms: ZoomBlock[];
  blurs: BlurRegion[];
  cams: Camera3DBlock[];
  webcamSegs: WebcamSegment[];
  pops: PopOut[];
  fx: Effect[];
  texts: TextOverlay[];
  inserts: Section[];
  clips: Clip[];
  style: ProjectStyle;
  /** "auto", "16:9", "9:16", "1:1", "4:3", "4:5", "21:9" or "custom"; other texts are kept. */
  aspectKey: string;
  customAR: CustomAspect;
  crop: ProjectCrop | null;
  audio: ProjectAudio;
}

export const defaultAspectKey = "16:9";

export function defaultCustomAspect(): CustomAspect {
  return { w: 16, h: 9 };
}

export function normalizeCustomAspect(v: unknown): CustomAspect {
  const a = asRecord(v);
  const d = defaultCustomAspect();
  // A ratio side that is not positive would make the output size zero or negative.
  return { w: boundedOr(a.w, d.w, 0, true), h: boundedOr(a.h, d.h, 0, true) };
}

export function normalizeAspectKey(v: unknown): string {
  return stringOr(v, defaultAspectKey);
}

export function normalizeCrop(v: unknown): ProjectCrop | null {
  if (!isPresent(v) || v === false) return null;
  const c = asRecord(v);
  const crop = { x: numberOr(c.x, 0), y: numberOr(c.y, 0), w: numberOr(c.w, 0), h: numberOr(c.h, 0) };
  // A crop with no area would leave nothing to draw; treat it as no crop.
  return crop.w > 0 && crop.h > 0 ? crop : null;
}

function normalizeAudioSettings(v: unknown): AudioSettings | null {
  if (!isRecord(v)) return null;
  return {
    enabled: presentOr(v.enabled, true),
    volume: numberOr(v.volume, 1),
    gate: numberOr(v.gate, 0),
    normalize: boolOr(v.normalize, false),
  };
}

export function normalizeProjectAudio(v: unknown): ProjectAudio {
  const out: ProjectAudio = {};
  if (!isRecord(v)) return out;
  for (const kind of storedKeys(v)) {
    // An unusable entry loses only its own layer's settings.
    const settings = normalizeAudioSettings(v[kind]);
    if (settings) out[kind] = settings;
  }
  return out;
}

/** Reads a project file or an undo snapshot; null when it is not JSON or not a project. */
export function parseProject(text: string): Project | null {
  let doc: unknown;
  try {
    doc = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(doc)) return null;
  if (!acceptedKinds.includes(doc.kind) && !acceptedVersions.includes(doc.version)) return null;
  // A list that is not a list reads as empty; the rest of the document still loads.
  return {
    version: projectVersion,
    kind: projectKind,
    zooms: normalizeList(doc.zooms, normalizeZoomBlock),
    blurs: normalizeList(doc.blurs, normalizeBlurRegion),
    cams: normalizeList(doc.cams, normalizeCamera3DBlock),
    webcamSegs: normalizeList(doc.webcamSegs, normalizeWebcamSegment),
    pops: normalizeList(doc.pops, normalizePopOut),
    fx: normalizeList(doc.fx, normalizeEffect),
    texts: normalizeList(doc.texts, normalizeTextOverlay),
    inserts: normalizeList(doc.inserts, normalizeSection),
    clips: normalizeList(doc.clips, normalizeClip),
    style: normalizeStyle(doc.style),
    aspectKey: normalizeAspectKey(doc.aspectKey),
    customAR: normalizeCustomAspect(doc.customAR),
    crop: normalizeCrop(doc.crop),
    audio: normalizeProjectAudio(doc.audio),
  };
}
