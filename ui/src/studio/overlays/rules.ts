// What the preview shows over its canvas, and what each overlay's result changes in the project.
import type { BlurRegion } from "../../model/elements/blur";
import type { Camera3DBlock, Pose3D } from "../../model/elements/camera3d";
import type { Effect, EffectKind } from "../../model/elements/effect";
import type { PopOut } from "../../model/elements/popOut";
import type { TextOverlay } from "../../model/elements/textOverlay";
import type { ZoomBlock } from "../../model/elements/zoom";
import type { WebcamStyle } from "../../model/webcamStyle";
import { lookMode } from "../../render/drawers/webcam/values";
import type { FrameLayout } from "../../render/types";
import { activeWebcamLook, type EditorState } from "../ops";

/** Kinds whose area can instead follow the pointer; while it follows, their area is a point. */
export const followTargetKinds: readonly EffectKind[] = ["loupe", "focus"];

/** Effects with a part dragged on the preview: the label, the card, the enlargement, the sticker. */
const draggedFxKinds: readonly EffectKind[] = [
  "callout",
  "tooltip",
  "arrow",
  "inset",
  "split",
  "sticker",
  "confetti",
  "lowerthird",
  "steps",
];
/** These keep their dragged point in fractions of the canvas; the others in the picture. */
const canvasPointKinds: readonly EffectKind[] = ["split", "sticker", "confetti", "lowerthird", "steps"];
const pictureLabelKinds: readonly EffectKind[] = ["callout", "tooltip", "arrow", "inset"];

const isFollowing = (e: Effect) => followTargetKinds.includes(e.kind) && e.follow;

export interface OverlayLists {
  zooms: readonly ZoomBlock[];
  blurs: readonly BlurRegion[];
  cams: readonly Camera3DBlock[];
  pops: readonly PopOut[];
  fx: readonly Effect[];
  texts: readonly TextOverlay[];
}

/** The editor's state the overlays depend on. */
export interface OverlayState {
  tab: string;
  /** A section preview runs. */
  sectionPreview: boolean;
  cropMode: boolean;
  selected: { kind: string; id: string } | null;
  /** Ids of the elements in the four area and target edits. */
  blurArea: string | null;
  zoomTarget: string | null;
  popArea: string | null;
  fxArea: string | null;
  /** The 3D pose being edited. */
  pose: "from" | "to" | null;
  webcamTake: boolean;
  /** The style's webcam look, and the look the Camera tab edits. */
  webcamLook: Pick<WebcamStyle, "enabled">;
  activeLook: Pick<WebcamStyle, "enabled" | "mode"> | null;
  lists: OverlayLists;
}

export interface HandleTargets {
  bubble: boolean;
  pop: string | null;
  text: string | null;
  cam: boolean;
  fx: string | null;
}

export type OverlayView =
  | { kind: "none" }
  | { kind: "crop" }
  /** A rectangle in picture fractions edited with the crop overlay. */
  | { kind: "area"; target: "blur" | "pop" | "fx"; id: string }
  /** A point: a following effect's centre or a single-point zoom's target. */
  | { kind: "focus"; target: "fx" | "zoom"; id: string }
  | { kind: "points"; id: string }
  | { kind: "handles"; targets: HandleTargets };

/** The overlay inputs of the editor's state. */
export function overlayStateOf(state: EditorState): OverlayState {
  return {
    tab: state.tab,
    sectionPreview: state.sectionPreview !== null,
    cropMode: state.cropMode,
    selected: state.selected,
    blurArea: state.editBlur,
    zoomTarget: state.editZoom?.id ?? null,
    popArea: state.editPop,
    fxArea: state.editFx,
    pose: state.editPose,
    webcamTake: state.webcamTake !== null,
    webcamLook: state.style.webcam,
    activeLook: activeWebcamLook(state),
    lists: state,
  };
}

const has = (list: readonly { id: string }[], id: string | null) => id !== null && list.some((e) => e.id === id);

export function overlayView(s: OverlayState): OverlayView {
  if (s.cropMode) return { kind: "crop" };
  const { lists } = s;
  if (s.blurArea !== null && has(lists.blurs, s.blurArea)) return { kind: "area", target: "blur", id: s.blurArea };
  if (s.popArea !== null && has(lists.pops, s.popArea)) return { kind: "area", target: "pop", id: s.popArea };
  const fx = s.fxArea !== null ? lists.fx.find((e) => e.id === s.fxArea) : undefined;
  if (fx) return isFollowing(fx) ? { kind: "focus", target: "fx", id: fx.id } : { kind: "area", target: "fx", id: fx.id };
  const zoom = s.zoomTarget !== null ? lists.zooms.find((z) => z.id === s.zoomTarget) : undefined;
  if (zoom)
    return (zoom.keys?.length ?? 0) >= 2 ? { kind: "points", id: zoom.id } : { kind: "focus", target: "zoom", id: zoom.id };

  const targets: HandleTargets = { bubble: false, pop: null, text: null, cam: false, fx: null };
  if (!s.sectionPreview) {
    const sel = s.selected;
    const look = s.activeLook;
    targets.bubble =
      s.tab === "camera" &&
      s.webcamTake &&
      Boolean(s.webcamLook.enabled) &&
      look !== null &&
      Boolean(look.enabled) &&
      lookMode(look) === "bubble";
    if (sel?.kind === "pop" && s.tab === "effects" && has(lists.pops, sel.id)) targets.pop = sel.id;
    if (sel?.kind === "text" && s.tab === "text" && has(lists.texts, sel.id)) targets.text = sel.id;
    targets.cam = s.pose !== null && sel?.kind === "cam" && has(lists.cams, sel.id);
    const effect = sel?.kind === "fx" && s.tab === "effects" ? lists.fx.find((e) => e.id === sel.id) : undefined;
    if (effect && (draggedFxKinds.includes(effect.kind) || (followTargetKinds.includes(effect.kind) && !effect.follow)))
      targets.fx = effect.id;
  }
  const any = targets.bubble || targets.cam || targets.pop !== null || targets.text !== null || targets.fx !== null;
  return any ? { kind: "handles", targets } : { kind: "none" };
}

/** A click on the preview canvas plays or pauses, except while it crops or shows drag handles. */
export function canvasClickToggles(s: OverlayState): boolean {
  return !s.cropMode && overlayView(s).kind !== "handles";
}

/** The "Section" badge: a section preview runs and no edit mode is on. */
export function showsSectionBadge(s: OverlayState): boolean {
  const editing =
    s.cropMode || s.blurArea !== null || s.zoomTarget !== null || s.popArea !== null || s.fxArea !== null || s.pose !== null;
  return s.sectionPreview && !editing;
}

const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));
const clamp01 = (x: number) => clamp(x, 0, 1);

/** A canvas point as fractions of the picture, through the card and the zoom's crop. */
export function canvasToPicture(
  layout: Pick<FrameLayout, "card" | "crop">,
  picture: { w: number; h: number },
  x: number,
  y: number,
): { x: number; y: number } {
  const { card, crop } = layout;
  if (card.w <= 0) return { x: 0.5, y: 0.5 };
  return {
    x: clamp01((crop.sx + ((x - card.x) / card.w) * crop.sw) / picture.w),
    y: clamp01((crop.sy + ((y - card.y) / card.h) * crop.sh) / picture.h),
  };
}

/** What dragging an effect's handle to canvas point (x, y) patches. */
export function fxMovePatch(
  effect: Pick<Effect, "kind" | "w" | "h">,
  x: number,
  y: number,
  canvas: { w: number; h: number },
  layout: Pick<FrameLayout, "card" | "crop">,
  picture: { w: number; h: number },
): Partial<Effect> {
  if (canvasPointKinds.includes(effect.kind)) return { lx: clamp01(x / canvas.w), ly: clamp01(y / canvas.h) };
  const p = canvasToPicture(layout, picture, x, y);
  if (pictureLabelKinds.includes(effect.kind)) return { lx: p.x, ly: p.y };
  return { x: p.x - effect.w / 2, y: p.y - effect.h / 2 };
}

export const bubbleMovePatch = (fx: number, fy: number): Partial<WebcamStyle> => ({ free: true, fx, fy });
export const bubbleResizePatch = (size: number): Partial<WebcamStyle> => ({ size });

type PoseKey = "from" | "to";

function posePatch(block: Camera3DBlock, key: PoseKey, change: (p: Pose3D) => Pose3D): Partial<Camera3DBlock> {
  return { [key]: change(block[key]), preset: "custom" };
}

/** Degrees added to the edited pose's tilt and turn, each kept within ±80. */
export const camRotatePatch = (block: Camera3DBlock, key: PoseKey, drx: number, dry: number) =>
  posePatch(block, key, (p) => ({ ...p, rx: clamp(p.rx + drx, -80, 80), ry: clamp(p.ry + dry, -80, 80) }));

export const camPanPatch = (block: Camera3DBlock, key: PoseKey, dx: number, dy: number) =>
  posePatch(block, key, (p) => ({ ...p, x: clamp(p.x + dx, -0.6, 0.6), y: clamp(p.y + dy, -0.6, 0.6) }));

export const camScalePatch = (block: Camera3DBlock, key: PoseKey, d: number) =>
  posePatch(block, key, (p) => ({ ...p, scale: clamp(p.scale + d, 0.4, 1.8) }));

/** A rectangle in picture fractions as picture pixels for the crop overlay, and back. */
export const fractionsToPixels = (r: { x: number; y: number; w: number; h: number }, picture: { w: number; h: number }) => ({
  x: r.x * picture.w,
  y: r.y * picture.h,
  w: r.w * picture.w,
  h: r.h * picture.h,
});

export const pixelsToFractions = (r: { x: number; y: number; w: number; h: number }, picture: { w: number; h: number }) => ({
  x: r.x / picture.w,
  y: r.y / picture.h,
  w: r.w / picture.w,
  h: r.h / picture.h,
});

/** A following effect's centre, and the patch that parks it at a new centre. */
export const effectCentre = (e: Pick<Effect, "x" | "y" | "w" | "h">) => ({ cx: e.x + e.w / 2, cy: e.y + e.h / 2 });
export const effectFocusPatch = (e: Pick<Effect, "w" | "h">, cx: number, cy: number): Partial<Effect> => ({
  x: cx - e.w / 2,
  y: cy - e.h / 2,
  follow: false,
});

export const zoomFocusPatch = (cx: number, cy: number): Partial<ZoomBlock> => ({ cx, cy, follow: false });
