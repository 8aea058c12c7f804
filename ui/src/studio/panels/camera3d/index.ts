export { Camera3DPanel, camera3DPresetLabels, type Camera3DPanelProps, type PoseEdit } from "./Camera3DPanel";
