// The timeline over a one-minute edit, for the browser tests.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import { Timeline, type TimelineRow } from "../../src/studio/timeline";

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
    </div>
  );
}

createRoot(document.getElementById("root")!).render(<App />);
