export { CursorPanel, type CursorPanelProps } from "./CursorPanel";
export { CursorTile, CursorTileGrid, type CursorTileGridProps, type CursorTileProps } from "./CursorTile";
