// The studio inspector: the rail's tabs and the content of each.
export { Inspector, type InspectorProps } from "./Inspector";
export { inspectorTabs } from "./tabs";
export { frameColors } from "./frameColors";
export { inspectorOps, programOutside, type InspectorOps, type InspectorOutside } from "./editorOps";
