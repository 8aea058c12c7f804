export { CameraPanel, type CameraPanelProps } from "./CameraPanel";
export { LookGlyph, type LookGlyphProps } from "./LookGlyph";
