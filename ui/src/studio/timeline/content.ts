// The studio's half of the timeline: what it shows of the project, in output time, and how a
// block's new output times go back into the project's source times.
import { graphemes } from "../../base/graphemes";
import { speedAt } from "../../model/clips";
import { replacesVideo, type EditTimeline } from "../../model/editList";
import type { BlurRegion } from "../../model/elements/blur";
import type { Camera3DBlock } from "../../model/elements/camera3d";
import { clampSpeed, type Clip, type ClipSpan } from "../../model/elements/clip";
import type { Effect } from "../../model/elements/effect";
import { effectCatalogue } from "../../model/elements/effectCatalogue";
import type { PopOut } from "../../model/elements/popOut";
import { minSectionSeconds, type Section } from "../../model/elements/section";
import { textLooks } from "../../model/elements/textLooks";
import type { TextOverlay } from "../../model/elements/textOverlay";
import type { WebcamSegment } from "../../model/elements/webcamSegment";
import type { ZoomBlock } from "../../model/elements/zoom";
import { sectionTemplates } from "../../model/sectionTemplates";
import { camera3DPresetLabels } from "../panels/camera3d";
import { lookMode } from "../../render/drawers/webcam/values";
import type { PointerClick } from "../../render/types";
import type { AudioLayer } from "../../media/audio/layer";
import { waveformPeaks } from "../../media/audio/peaks";
import type { AudioBufferLike } from "../../media/audio/buffers";
import type {
  BlockChange,
  TimelineBlock,
  TimelineClick,
  TimelineClip,
  TimelineHold,
  TimelineLane,
  TimelineRow,
  TimelineRowKind,
} from "./types";

/** The project's element lists the timeline shows. */
export interface ElementLists {
  zooms: readonly ZoomBlock[];
  blurs: readonly BlurRegion[];
  cams: readonly Camera3DBlock[];
  webcamSegs: readonly WebcamSegment[];
  pops: readonly PopOut[];
  fx: readonly Effect[];
  texts: readonly TextOverlay[];
  inserts: readonly Section[];
}

/** Blocks this short or shorter (output seconds, give or take rounding) are left out of the camera-like rows. */
const minShownSeconds = 0.04;
const labelChars = 18;
const edgeInset = 1e-6;

/** The first `count` characters, a joined emoji counting as one. */
export function firstChars(text: string, count = labelChars): string {
  return graphemes(text).slice(0, count).join("");
}

function sectionLabel(section: Section, fallback: string): string {
  return sectionTemplates.find((t) => t.kind === section.kind)?.label ?? fallback;
}

function textLabel(text: string, fallback: string): string {
  const line = firstChars((text.split("\n")[0] ?? "").replace(/\*/g, ""));
  return line.trim() === "" ? fallback : line;
}

function zoomLabel(z: ZoomBlock): string {
  const scale = `${z.scale.toFixed(1)}×`;
  return z.keys && z.keys.length >= 2 ? `${z.keys.length} pts ${scale}` : scale;
}

function camLabel(c: Camera3DBlock): string {
  return c.preset === "custom" ? "3D" : (camera3DPresetLabels[c.preset]?.label ?? "3D");
}

function webcamLabel(seg: WebcamSegment): string {
  if (!seg.style.enabled) return "Off";
  const mode = lookMode(seg.style);
  if (mode === "full") return "Full";
  if (mode === "split") return `Split ${String(seg.style.splitSide)}`;
  return "Bubble";
}

/** The nine kinds of rows in order, each only when it has blocks. */
export function timelineRows(lists: ElementLists, edit: EditTimeline): TimelineRow[] {
  const out = edit.srcToOut;
  const rows: TimelineRow[] = [];
  const push = (row: TimelineRow, dropShort = false) => {
    const blocks = dropShort ? row.blocks.filter((b) => b.end - b.start > minShownSeconds + 1e-9) : row.blocks;
    if (blocks.length > 0) rows.push({ ...row, blocks });
  };
  const timed = (kind: TimelineRowKind, e: { id: string; start: number; end: number }, label: string): TimelineBlock => ({
    id: e.id,
    kind,
    start: out(e.start),
    end: out(e.end),
    label,
  });

  const between: TimelineBlock[] = [];
  const overlays: TimelineBlock[] = [];
  for (const s of lists.inserts) {
    if (s.mode === "overlay") {
      overlays.push({
        id: s.id,
        kind: "insert",
        start: out(s.at),
        end: out(s.at + s.duration),
        label: sectionLabel(s, "Overlay"),
      });
    } else {
      const span = edit.insertSpan(s.id);
      if (span) between.push({ id: s.id, kind: "insert", start: span.start, end: span.end, label: sectionLabel(s, "Section") });
    }
  }
  push({ kind: "insert", label: "Sections", blocks: between });
  push({ kind: "insert", key: "overlay", label: "Overlays", blocks: overlays });

  for (const look of textLooks) {
    const blocks = lists.texts.filter((t) => t.look === look.key).map((t) => timed("text", t, textLabel(t.text, look.label)));
    push({ kind: "text", key: `text-${look.key}`, label: look.label, blocks });
  }
  const known = new Set(textLooks.map((l) => l.key));
  push({
    kind: "text",
    key: "text-other",
    label: "Text",
    blocks: lists.texts.filter((t) => !known.has(t.look)).map((t) => timed("text", t, firstChars(t.text) || "Text")),
  });

  push({ kind: "zoom", label: "Zoom", blocks: lists.zooms.map((z) => timed("zoom", z, zoomLabel(z))) }, true);
  push({ kind: "pop", label: "Pop-out", blocks: lists.pops.map((p) => timed("pop", p, "Pop-out")) }, true);
  for (const row of effectCatalogue) {
    const blocks = lists.fx
      .filter((e) => e.kind === row.key)
      .map((e) => timed("fx", e, e.kind === "sticker" && e.text !== "" ? e.text : row.label));
    push({ kind: "fx", key: `fx-${row.key}`, label: row.label, blocks });
  }
  push({ kind: "blur", label: "Blur", blocks: lists.blurs.map((b) => timed("blur", b, "Blur")) }, true);
  push({ kind: "cam", label: "3D", blocks: lists.cams.map((c) => timed("cam", c, camLabel(c))) }, true);
  push({ kind: "wcam", label: "Camera", blocks: lists.webcamSegs.map((w) => timed("wcam", w, webcamLabel(w))) }, true);
  return rows;
}

/** Clips drawn a hair inside their edges, so a clip's end never maps onto the next piece. */
export function timelineClips(clips: readonly Clip[], edit: EditTimeline): TimelineClip[] {
  return clips.map((c) => ({
    id: c.id,
    start: edit.srcToOut(c.start + edgeInset),
    end: edit.srcToOut(c.end - edgeInset),
    speed: clampSpeed(c.speed),
  }));
}

export function timelineHolds(inserts: readonly Section[], edit: EditTimeline): TimelineHold[] {
  const holds: TimelineHold[] = [];
  for (const s of inserts) {
    if (s.mode === "overlay") continue;
    const span = edit.insertSpan(s.id);
    if (span) holds.push({ id: s.id, start: span.start, end: span.end, skip: replacesVideo(s) });
  }
  return holds;
}

export function timelineClicks(clicks: readonly PointerClick[], edit: EditTimeline): TimelineClick[] {
  return clicks.map((c) => ({ t: edit.srcToOut(c.t) }));
}

export interface LaneColors {
  mic: string;
  system: string;
}

export const laneColorTokens = { "--tl-mic": "#1d9e6f", "--tl-sys": "#3a57a5" } as const;

/** One lane per audio layer, with its waveform over its bar. `duration` is the video's. */
export function timelineLanes<B extends AudioBufferLike>(
  layers: readonly AudioLayer<B>[],
  edit: EditTimeline,
  duration: number,
  colors: LaneColors,
): TimelineLane[] {
  return layers.map((layer) => {
    // The bar's span as the timeline draws it; the peaks cover exactly that span.
    const start = Math.max(0, edit.srcToOut(Math.max(0, layer.startVideoSec)));
    const end = Math.min(edit.outDuration, edit.srcToOut(Math.min(duration, layer.startVideoSec + layer.duration)));
    return {
      key: layer.kind,
      label: layer.kind === "mic" ? "Mic" : "System",
      color: layer.kind === "mic" ? colors.mic : colors.system,
      start,
      end,
      enabled: layer.enabled,
      peaks: waveformPeaks(layer.buffer, layer.startVideoSec, edit, start, end),
    };
  });
}

export interface RetimeContext {
  edit: EditTimeline;
  clipSpans: readonly ClipSpan[];
  /** The video's duration in seconds. */
  duration: number;
}

const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));
const byAt = (a: Section, b: Section) => a.at - b.at;

type Timed = { id: string; start: number; end: number };

function patchTimed<T extends Timed>(list: readonly T[], id: string, start?: number, end?: number): T[] | null {
  const i = list.findIndex((e) => e.id === id);
  if (i < 0) return null;
  const next = list.slice();
  next[i] = { ...list[i], ...(start !== undefined && { start }), ...(end !== undefined && { end }) };
  return next;
}

/**
 * A block's new output times back into the project: the lists that changed, or null when the id
 * is in none of them.
 */
export function retimeBlock(
  lists: ElementLists,
  ctx: RetimeContext,
  id: string,
  change: BlockChange,
): Partial<ElementLists> | null {
  const { edit } = ctx;
  const section = lists.inserts.find((s) => s.id === id);
  if (section) {
    let next: Section;
    if (section.mode === "overlay") {
      const at = clamp(change.start !== undefined ? edit.outToSrc(change.start) : section.at, 0, ctx.duration);
      const end = change.end !== undefined ? edit.outToSrc(change.end) : section.at + section.duration;
      const moved = change.start !== undefined && change.end !== undefined;
      next = { ...section, at, duration: moved ? section.duration : Math.max(minSectionSeconds, end - at) };
    } else {
      const span = edit.insertSpan(section.id);
      if (!span) return null;
      if (change.start !== undefined) {
        const at = section.at + (change.start - span.start) * speedAt(ctx.clipSpans, section.at);
        next = { ...section, at: clamp(at, 0, ctx.duration) };
      } else if (change.end !== undefined) {
        next = { ...section, duration: Math.max(minSectionSeconds, change.end - span.start) };
      } else return null;
    }
    return { inserts: lists.inserts.map((s) => (s.id === id ? next : s)).sort(byAt) };
  }
  const start = change.start !== undefined ? edit.outToSrc(change.start) : undefined;
  const end = change.end !== undefined ? edit.outToSrc(change.end) : undefined;
  const keys = ["zooms", "blurs", "cams", "webcamSegs", "pops", "fx", "texts"] as const;
  for (const key of keys) {
    const patched = patchTimed<Timed>(lists[key], id, start, end);
    if (patched) return { [key]: patched } as Partial<ElementLists>;
  }
  return null;
}
