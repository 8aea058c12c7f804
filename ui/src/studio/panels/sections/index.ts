export { SectionsPanel, templateGroups, type SectionsPanelProps } from "./SectionsPanel";
export { TemplateIcon, templateIconShapes } from "./templateIcons";
export type { PictureField } from "./LookControls";
export type { Placement, SectionPatch } from "./rules";
