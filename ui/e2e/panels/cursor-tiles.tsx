// The cursor panel's pointer tiles with the project's default style; ?style= marks another
// as current and ?fill= paints the drawn pointers.
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import { cursorStyleKeys, defaultStyle, type CursorStyleKey } from "../../src/model/style";
import { CursorTileGrid } from "../../src/studio/panels/cursor/CursorTile";

const params = new URLSearchParams(location.search);
const wanted = params.get("style") as CursorStyleKey | null;
const style = {
  ...defaultStyle(),
  cursorStyle: wanted && cursorStyleKeys.includes(wanted) ? wanted : "arrow",
  cursorFill: params.get("fill") ?? "",
};

createRoot(document.getElementById("root")!).render(
  <main style={{ padding: 16, width: 292 }}>
    <CursorTileGrid style={style} imgTick={0} onStyle={() => undefined} onPickImage={() => undefined} />
  </main>,
);
