// The Sound tab: one block per audio layer, microphone first, with its switch and levels.
import { formatPercent } from "../../kit";
import type { AudioLayer } from "../../media/audio";
import type { EditorSession } from "../editor/session";
import { FieldRows, type FieldRow } from "../panels/fieldRows";

type LayerFields = Pick<AudioLayer, "enabled" | "volume" | "gate" | "normalize" | "kind">;

const enabled = (l: LayerFields) => Boolean(l.enabled);
const micOn = (l: LayerFields) => enabled(l) && l.kind === "mic";

const levelRows: readonly FieldRow<LayerFields>[] = [
  { kind: "slider", label: "Volume", field: "volume", min: 0, max: 1.5, step: 0.05, fmt: formatPercent, when: enabled },
  {
    kind: "slider",
    label: "Noise gate",
    hint: "Silences the room between phrases. Higher closes harder.",
    field: "gate",
    min: 0,
    max: 1,
    step: 0.05,
    fmt: formatPercent,
    when: micOn,
  },
  {
    kind: "toggle",
    label: "Normalize",
    hint: "Brings the voice up to a consistent, healthy level.",
    field: "normalize",
    when: micOn,
  },
];

export function SoundTab({ session, layers }: { session: EditorSession; layers: readonly AudioLayer[] }) {
  if (layers.length === 0) return <p className="insp-note">No audio on this take.</p>;
  return (
    <>
      {layers.map((layer) => (
        <div key={layer.kind} className="audio-layer insp-section">
          <FieldRows
            rows={[{ kind: "toggle", label: layer.label, field: "enabled" }, ...levelRows]}
            value={layer}
            onPatch={(p) => session.patchLayer(layer.kind, p)}
          />
        </div>
      ))}
    </>
  );
}
