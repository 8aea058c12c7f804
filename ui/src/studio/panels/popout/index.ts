export { PopOutPanel, type PopOutPanelProps } from "./PopOutPanel";
