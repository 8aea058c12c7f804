// The editor's state as the edit operations see it: the project's lists and look, the playhead,
// the selection and edit modes, and what the recording brought. The editor holds one such value
// and replaces it whole on every change; every operation returns a new one.
import type { AudioLayer } from "../../media/audio";
import type { RecordingMeta } from "../../bridge/types";
import type { BlurRegion } from "../../model/elements/blur";
import type { Camera3DBlock } from "../../model/elements/camera3d";
import type { Clip } from "../../model/elements/clip";
import type { Effect } from "../../model/elements/effect";
import type { PopOut } from "../../model/elements/popOut";
import type { Section } from "../../model/elements/section";
import type { TextOverlay } from "../../model/elements/textOverlay";
import type { WebcamSegment } from "../../model/elements/webcamSegment";
import type { ZoomBlock } from "../../model/elements/zoom";
import { defaultAspectKey, defaultCustomAspect, type CustomAspect, type ProjectCrop } from "../../model/project";
import { defaultStyle, type ProjectStyle } from "../../model/style";
import type { PointerTrack } from "../../render/types";
import type { SectionPreview, WebcamTake } from "../preview/types";

/** The selected block's kind: the list it lives in. */
export type BlockKind = "zoom" | "blur" | "cam" | "wcam" | "pop" | "fx" | "text" | "insert";

export interface SelectedBlock {
  kind: BlockKind;
  id: string;
}

export type InspectorTab = "video" | "cursor" | "zoom" | "camera" | "effects" | "text" | "inserts" | "audio" | "keys";

/** The 3D pose being placed on the preview. */
export type PoseEdit = "from" | "to";

export interface EditorState {
  /** The recording being edited; never changed by an operation. */
  meta: RecordingMeta;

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
  aspectKey: string;
  customAR: CustomAspect;
  /** The project crop in content pixels, or null. */
  crop: ProjectCrop | null;
  layers: AudioLayer[];

  /** Source seconds of the video; the trim end. */
  duration: number;
  /** The loaded pointer track in picture pixels (before smoothing and the project crop); null until loaded. */
  track: PointerTrack | null;
  webcamTake: WebcamTake | null;

  /** The playhead: the current source time. */
  time: number;
  sectionPreview: SectionPreview | null;

  selected: SelectedBlock | null;
  selectedClip: string | null;
  cropMode: boolean;
  /** The crop rectangle being edited, in content pixels. */
  cropRect: ProjectCrop | null;
  /** The five edit modes: the element whose area or target is being edited, and the 3D pose. */
  editBlur: string | null;
  /** The zoom whose target is being placed, with its selected point. */
  editZoom: { id: string; point: number } | null;
  editPop: string | null;
  editFx: string | null;
  editPose: PoseEdit | null;

  /** An `InspectorTab` key. */
  tab: string;
  /** Open sections of the Zoom tab. */
  zoomSections: Record<string, boolean>;
  /** Open sections of the Effects tab; emptied whenever the selected block's id changes. */
  fxSections: Record<string, boolean>;
}

/** The state of an editor that has just opened a recording: empty lists and the default look. */
export function initialEditorState(meta: RecordingMeta): EditorState {
  return {
    meta,
    zooms: [],
    blurs: [],
    cams: [],
    webcamSegs: [],
    pops: [],
    fx: [],
    texts: [],
    inserts: [],
    clips: [],
    // defaultStyle builds a fresh value, its webcam look included.
    style: defaultStyle(),
    aspectKey: defaultAspectKey,
    customAR: defaultCustomAspect(),
    crop: null,
    layers: [],
    duration: meta.durationMs / 1000,
    track: null,
    webcamTake: null,
    time: 0,
    sectionPreview: null,
    selected: null,
    selectedClip: null,
    cropMode: false,
    cropRect: null,
    editBlur: null,
    editZoom: null,
    editPop: null,
    editFx: null,
    editPose: null,
    tab: "video",
    zoomSections: { zooms: true },
    fxSections: {},
  };
}
