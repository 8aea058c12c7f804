// The timeline over a one-minute edit, and a clip menu opened where the query says
// (?menu=x,y), for the browser tests.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import { ClipMenu } from "../../src/studio/overlays";
import { Timeline, type TimelineRow } from "../../src/studio/timeline";

const params = new URLSearchParams(location.search);
const rows: TimelineRow[] = [
  {
    kind: "zoom",
    label: "Zoom",
    blocks: [
      { id: "z1", kind: "zoom", start: 5, end: 9, label: "1.8×" },
      { id: "z2", kind: "zoom", start: 20, end: 26, label: "2.0×" },
    ],
  },
];

function App() {
  const [current, setCurrent] = useState(0);
  const [speed, setSpeed] = useState(1);
  const menu = params.get("menu")?.split(",").map(Number);
  return (
    <div style={{ padding: "40px 0 0 100px", width: 1000 }}>
      <Timeline
        duration={60}
        current={current}
        rows={rows}
        clips={[{ id: "c", start: 0, end: 60, speed: 1 }]}
        holds={[]}
        clicks={[]}
        lanes={[]}
        selectedId={null}
        selectedClipId={null}
        onSeek={setCurrent}
        onSelectBlock={() => undefined}
        onSelectClip={() => undefined}
        onClipMenu={() => undefined}
        onChangeBlock={() => undefined}
      />
      {menu && (
        <ClipMenu
          at={{ x: menu[0], y: menu[1] }}
          speed={speed}
          srcLength={10}
          canCut
          canDelete
          onCut={() => undefined}
          onSpeed={setSpeed}
          onDelete={() => undefined}
          onClose={() => undefined}
        />
      )}
    </div>
  );
}

createRoot(document.getElementById("root")!).render(<App />);
