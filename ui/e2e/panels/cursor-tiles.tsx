// The cursor panel's pointer tiles with the project's default style; ?style= marks another as
// current, ?fill= paints the drawn pointers and ?picture=1 sets a custom pointer picture whose
// file window.loadPicture() "loads" (a red square) before raising the picture tick.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import { loadBackgroundImage } from "../../src/media/backgroundImages";
import { cursorStyleKeys, defaultStyle, type CursorStyleKey } from "../../src/model/style";
import { CursorTileGrid } from "../../src/studio/panels/cursor";

declare global {
  interface Window {
    loadPicture?: () => Promise<void>;
  }
}

const params = new URLSearchParams(location.search);
const wanted = params.get("style") as CursorStyleKey | null;
const style = {
  ...defaultStyle(),
  cursorStyle: wanted && cursorStyleKeys.includes(wanted) ? wanted : "arrow",
  cursorFill: params.get("fill") ?? "",
  cursorImage: params.get("picture") ? "/pointer.png" : undefined,
};

function redSquare(): string {
  const c = document.createElement("canvas");
  c.width = c.height = 16;
  const ctx = c.getContext("2d")!;
  ctx.fillStyle = "#ff0000";
  ctx.fillRect(0, 0, 16, 16);
  return c.toDataURL("image/png");
}

function Tiles() {
  const [imgTick, setImgTick] = useState(0);
  window.loadPicture = async () => {
    await loadBackgroundImage("cur:/pointer.png", redSquare());
    setImgTick((t) => t + 1);
  };
  return (
    <main style={{ padding: 16, width: 292 }}>
      <CursorTileGrid style={style} imgTick={imgTick} onStyle={() => undefined} onPickImage={() => undefined} />
    </main>
  );
}

createRoot(document.getElementById("root")!).render(<Tiles />);
