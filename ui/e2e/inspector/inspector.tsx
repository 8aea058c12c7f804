// The inspector beside a stand-in rail, over a real editor session on the editor's fake program
// with a small edit of every kind. ?tab= picks the tab, ?select= a block, ?theme=dark|light,
// ?frame= and ?background= the look.
import { useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import "../../src/studio/editor/editor.css";
import { registerStandInFonts } from "../../src/media/fonts";
import { defaultStyle } from "../../src/model/style";
import { fakeLayer, World } from "../../src/studio/editor/fakes";
import { createEditorSession } from "../../src/studio/editor/session";
import { Inspector, inspectorTabs, programOutside } from "../../src/studio/inspector";
import { recordingEntry } from "../../src/testing/recordings";

const params = new URLSearchParams(location.search);
document.documentElement.setAttribute("data-theme", params.get("theme") === "dark" ? "dark" : "light");
registerStandInFonts();

const keys = Array.from({ length: 4 }, (_, i) => ({ t: i / 3, cx: 0.2 + 0.2 * i, cy: 0.5, scale: 2 }));
const project = {
  version: 2,
  kind: "pelko-project",
  style: {
    ...defaultStyle(),
    frame: params.get("frame") ?? "mac",
    background: params.get("background") ?? "flame",
    keystrokes: { ...defaultStyle().keystrokes, enabled: true, mode: "text" },
  },
  aspectKey: "custom",
  customAR: { w: 21, h: 9 },
  zooms: [
    { id: "z1", start: 1, end: 3, scale: 1.8, cx: 0.5, cy: 0.5, follow: false },
    { id: "z2", start: 5, end: 8, scale: 2.2, cx: 0.5, cy: 0.5, follow: false, keys },
  ],
  blurs: [{ id: "b1", start: 2, end: 5, x: 0.3, y: 0.3, w: 0.4, h: 0.25, strength: 0.7, feather: 0.35 }],
  pops: [{ id: "p1", start: 2, end: 4 }],
  cams: [{ id: "c1", start: 3, end: 6, preset: "tilt-in" }],
  fx: [{ id: "f1", kind: "callout", start: 4, end: 6 }],
};

const world = new World();
const meta = recordingEntry(1_700_000_000_000, {
  mic: { file: "m.wav", offsetMs: 0 },
  systemAudio: { file: "s.wav", offsetMs: 0 },
});
const session = createEditorSession(meta, "/v", world.deps(), { onBack() {}, onRenamed() {} });
world.project.resolve(JSON.stringify(project));
world.mouse.resolve({ samples: [], clicks: [], keys: [] });
world.layer("mic").resolve({ ...fakeLayer("mic"), label: "Microphone" });
world.layer("system").resolve({ ...fakeLayer("system"), label: "System audio" });
world.webcam.resolve({ startVideoSec: 0 });

// Once the loads have landed: the video's length, then the tab and selection asked for.
setTimeout(() => {
  world.videos[0].loaded(10);
  world.videos[1]?.loaded(10);
  setTimeout(() => {
    session.update((s) => ({ ...s, tab: params.get("tab") ?? "video" }));
    const select = params.get("select");
    if (select) session.selectBlock(select);
    document.body.dataset.ready = "1";
  }, 50);
}, 50);

function Page() {
  const state = useSyncExternalStore(session.state.subscribe, session.state.get);
  const tab = inspectorTabs.find((t) => t.key === state.tab) ?? inspectorTabs[0];
  return (
    <div style={{ display: "flex", height: "100vh", justifyContent: "flex-end" }}>
      <nav className="insp-rail">
        {inspectorTabs.map((t) => (
          <button
            key={t.key}
            type="button"
            className={`rail-btn${t.key === tab.key ? " active" : ""}`}
            aria-label={t.label}
            onClick={() => session.update((s) => ({ ...s, tab: t.key }))}
          >
            {t.icon}
          </button>
        ))}
      </nav>
      <aside className="inspector" data-testid="inspector">
        <div className="insp-title">{tab.label}</div>
        <Inspector session={session} state={state} playback={null} outside={programOutside} />
      </aside>
    </div>
  );
}

createRoot(document.getElementById("root")!).render(<Page />);
