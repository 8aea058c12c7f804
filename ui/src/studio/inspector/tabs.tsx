import {
  IconCamera,
  IconCanvas,
  IconCursor,
  IconEffects,
  IconSections,
  IconShortcuts,
  IconSound,
  IconText,
  IconZoom,
} from "../../kit/icons";
import type { InspectorTab } from "../editor/StudioEditor";

/** The inspector rail, in its order; the inspector's title is the tab's label. */
export const inspectorTabs: readonly InspectorTab[] = [
  { key: "video", label: "Canvas & background", icon: <IconCanvas /> },
  { key: "cursor", label: "Cursor", icon: <IconCursor /> },
  { key: "zoom", label: "Zoom", icon: <IconZoom /> },
  { key: "camera", label: "Camera", icon: <IconCamera /> },
  { key: "effects", label: "Effects", icon: <IconEffects /> },
  { key: "text", label: "Text", icon: <IconText /> },
  { key: "inserts", label: "Sections", icon: <IconSections /> },
  { key: "audio", label: "Sound", icon: <IconSound /> },
  { key: "keys", label: "Shortcuts", icon: <IconShortcuts /> },
];
