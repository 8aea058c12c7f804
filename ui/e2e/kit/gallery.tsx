// Every control of the kit on one page, for the browser tests and for looking at both themes.
// ?theme=dark|light sets the theme; ?view=edges puts pickers and selects against the window's edges;
// ?view=modal shows a modal over the gallery.
import { useState, type CSSProperties, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import * as Icons from "../../src/kit/icons";
import {
  AccordionSection,
  ColorPicker,
  HintIcon,
  InspectorRow,
  LabelRow,
  LogoMark,
  RangeSlider,
  SegmentedControl,
  SelectBox,
  SliderRow,
  SwatchRow,
  ToggleRow,
  ToggleSwitch,
  formatDegrees,
  formatFactor,
  formatPercent,
  formatSeconds,
} from "../../src/kit";

const params = new URLSearchParams(location.search);
document.documentElement.setAttribute("data-theme", params.get("theme") === "dark" ? "dark" : "light");

const FRAME_COLORS = ["#0a84ff", "#bf5af2", "#ff375f", "#ff9f0a", "#30d158", "#64d2ff", "#ffffff", "#1d1d1f"];
const LANES = ["zoom", "blur", "cam", "mic", "sys", "webcam", "pop", "text", "insert", "fx"];

function Card({ title, children, style }: { title: string; children: ReactNode; style?: CSSProperties }) {
  return (
    <section className="g-card" style={style}>
      <h3 className="label">{title}</h3>
      {children}
    </section>
  );
}

function Type() {
  return (
    <Card title="Typefaces">
      {[400, 500, 600, 700, 800].map((w) => (
        <div key={w} style={{ fontWeight: w, fontSize: 15 }}>
          Manrope {w} · Pelko records Ѣѧ Ωμέγα Tiếng Việt Łódź
        </div>
      ))}
      {[400, 700, 800].map((w) => (
        <div key={w} style={{ fontFamily: "Nunito", fontWeight: w, fontSize: 15 }}>
          Nunito {w} · Привет Ѣѧ Tiếng Việt Łódź
        </div>
      ))}
    </Card>
  );
}

function Buttons() {
  return (
    <Card title="Buttons">
      <div className="g-row">
        <button className="btn btn-primary">
          <Icons.IconRecord size={16} /> Record
        </button>
        <button className="btn btn-ghost">Ghost</button>
        <button className="btn btn-danger">
          <Icons.IconDelete size={16} /> Delete
        </button>
        <button className="btn btn-primary" disabled>
          Disabled
        </button>
      </div>
      <div className="g-row">
        <button className="btn btn-primary small">Small</button>
        <button className="btn btn-ghost small">Small ghost</button>
        <button className="btn btn-danger small">Small danger</button>
        <button className="link-btn">Link button</button>
      </div>
      <div className="g-row">
        <button className="icon-btn" title="Refresh">
          <Icons.IconRefresh />
        </button>
        <button className="icon-btn danger" title="Delete">
          <Icons.IconDelete />
        </button>
        <button className="icon-btn" title="Folder">
          <Icons.IconFolder />
        </button>
        <LabelRow hint="Labels can carry a hint.">Label row</LabelRow>
        <span className="label">Plain label</span>
      </div>
    </Card>
  );
}

function IconSet() {
  const entries = Object.entries(Icons).filter(([name]) => name.startsWith("Icon"));
  return (
    <Card title="Icons">
      <div className="g-icons">
        {entries.map(([name, Icon]) => {
          const C = Icon as (p: { size?: number }) => JSX.Element;
          return (
            <div key={name} className="g-icon" title={name}>
              <C />
              <span>{name.slice(4)}</span>
            </div>
          );
        })}
      </div>
    </Card>
  );
}

function Marks() {
  return (
    <Card title="Logo mark">
      <div className="g-row" style={{ alignItems: "flex-end" }}>
        <LogoMark size={16} id="m16" />
        <LogoMark size={22} id="m22" />
        <LogoMark size={30} id="m30" />
        <LogoMark size={56} id="m56" />
        <LogoMark size={96} id="m96" />
      </div>
    </Card>
  );
}

function Inspector() {
  const [zoom, setZoom] = useState(0.55);
  const [speed, setSpeed] = useState(1.5);
  const [count, setCount] = useState(12);
  const [shadow, setShadow] = useState(true);
  const [glow, setGlow] = useState(false);
  const [frame, setFrame] = useState("#0a84ff");
  const [ease, setEase] = useState("smooth");
  const [corner, setCorner] = useState("tl");
  const [font, setFont] = useState("sans");
  const [bg, setBg] = useState("#de5527");
  const [open, setOpen] = useState({ zooms: true, blurs: false, marks: false });
  const [zooms, setZooms] = useState(2);
  return (
    <aside className="inspector" data-testid="inspector">
      <div className="insp-section">
        <LabelRow hint="How the picture sits in the canvas.">Canvas</LabelRow>
        <SliderRow
          label="Zoom"
          hint="How far the camera zooms in."
          min={0}
          max={1}
          step={0.01}
          value={zoom}
          onChange={setZoom}
          fmt={formatPercent}
        />
        <SliderRow label="Speed" min={0.25} max={4} step={0.05} value={speed} onChange={setSpeed} fmt={formatFactor} />
        <SliderRow label="Count" min={0} max={40} step={1} value={count} onChange={setCount} />
        <ToggleRow label="Shadow" on={shadow} onChange={setShadow} />
        <ToggleRow label="Glow" hint="A soft light round the card." on={glow} onChange={setGlow} />
        <SwatchRow label="Colour" value={frame} onChange={setFrame} colors={FRAME_COLORS} />
        <InspectorRow label="Ease">
          <SegmentedControl
            value={ease}
            onChange={setEase}
            options={[
              { key: "smooth", label: "Smooth", hint: "Slow in, slow out" },
              { key: "snappy", label: "Snappy" },
              { key: "linear", label: "Linear" },
            ]}
          />
        </InspectorRow>
        <InspectorRow label="Corner">
          <SegmentedControl
            small
            value={corner}
            onChange={setCorner}
            options={[
              { key: "tl", label: "↖" },
              { key: "tr", label: "↗" },
              { key: "bl", label: "↙" },
              { key: "br", label: "↘" },
            ]}
          />
        </InspectorRow>
        <InspectorRow label="Font">
          <SelectBox value={font} onChange={(e) => setFont(e.target.value)} title="Font" style={{ width: 130 }}>
            <option value="sans">Sans</option>
            <option value="serif">Serif</option>
            <option value="mono">Monospace</option>
            <option value="rounded" disabled>
              Rounded
            </option>
            <option value="condensed">Condensed</option>
          </SelectBox>
        </InspectorRow>
        <InspectorRow label="Background" hint="Any colour.">
          <ColorPicker value={bg} onChange={setBg} wide title="Background colour" />
        </InspectorRow>
      </div>
      <AccordionSection
        title="Zooms"
        hint="Blocks on the timeline where the camera moves in."
        count={zooms}
        open={open.zooms}
        onToggle={() => setOpen((o) => ({ ...o, zooms: !o.zooms }))}
        onAdd={() => setZooms((n) => n + 1)}
        glyph={<Icons.IconZoom size={18} />}
      >
        <SliderRow label="Depth" min={1} max={4} step={0.1} value={speed} onChange={setSpeed} fmt={formatFactor} />
        <SliderRow label="Tilt" min={-45} max={45} step={1} value={count} onChange={setCount} fmt={formatDegrees} />
        <SliderRow label="Hold" min={0} max={5} step={0.1} value={speed} onChange={setSpeed} fmt={formatSeconds} />
      </AccordionSection>
      <AccordionSection
        title="Privacy blurs"
        count={0}
        open={open.blurs}
        onToggle={() => setOpen((o) => ({ ...o, blurs: !o.blurs }))}
        onAdd={() => undefined}
        glyph={<Icons.IconEffects size={18} />}
      />
      <AccordionSection
        title="A section with a rather long name that must be cut"
        count={3}
        open={open.marks}
        onToggle={() => setOpen((o) => ({ ...o, marks: !o.marks }))}
        onRemove={() => undefined}
        glyph={<Icons.IconText size={18} />}
      />
    </aside>
  );
}

function Loose() {
  const [on, setOn] = useState(true);
  const [v, setV] = useState(30);
  const [swatch, setSwatch] = useState(2);
  return (
    <Card title="Loose controls">
      <div className="g-row">
        <ToggleSwitch on={on} onClick={() => setOn(!on)} title="Switch" />
        <ToggleSwitch on={!on} onClick={() => setOn(!on)} />
        <RangeSlider min={0} max={100} value={v} onChange={(e) => setV(Number(e.target.value))} style={{ width: 160 }} />
        <ColorPicker value="#30d158" onChange={() => undefined} />
        <HintIcon text="A hint" side="right" />
      </div>
      <div className="swatches" style={{ width: 220 }}>
        {["#f2f0e9", "#131313", "#de5527", "#3a57a5", "#1d9e6f", "#a8437f", "#0e7490", "#c2410c", "#be185d", "#667085"].map(
          (c, i) => (
            <button
              key={c}
              className={i === swatch ? "swatch active" : "swatch"}
              style={{ background: c }}
              onClick={() => setSwatch(i)}
            />
          ),
        )}
      </div>
      <div className="progress-bar" style={{ width: 220 }}>
        <div style={{ width: "40%" }} />
      </div>
      <div className="g-lanes">
        {LANES.map((lane) => (
          <span
            key={lane}
            style={{ background: `var(--tl-${lane}-soft, transparent)`, boxShadow: `inset 0 0 0 1.5px var(--tl-${lane})` }}
          >
            {lane}
          </span>
        ))}
      </div>
    </Card>
  );
}

function Gallery() {
  return (
    <div className="g-page">
      <div className="g-main">
        <Type />
        <Buttons />
        <Loose />
        <Marks />
        <IconSet />
      </div>
      <Inspector />
    </div>
  );
}

function Edges() {
  const [a, setA] = useState("#ff375f");
  const [sel, setSel] = useState("o3");
  const many = Array.from({ length: 12 }, (_, i) => (
    <option key={i} value={`o${i}`}>
      Option {i}
    </option>
  ));
  const fixed = (style: CSSProperties): CSSProperties => ({ position: "fixed", ...style });
  return (
    <>
      <div data-testid="picker-br" style={fixed({ right: 4, bottom: 4 })}>
        <ColorPicker value={a} onChange={setA} />
      </div>
      <div data-testid="picker-tl" style={fixed({ left: 4, top: 4 })}>
        <ColorPicker value={a} onChange={setA} />
      </div>
      <div data-testid="picker-bl" style={fixed({ left: 40, bottom: 4 })}>
        <ColorPicker value={a} onChange={setA} wide />
      </div>
      <div data-testid="select-bottom" style={fixed({ left: 200, bottom: 10 })}>
        <SelectBox value={sel} onChange={(e) => setSel(e.target.value)} title="Many" style={{ width: 150 }}>
          {many}
        </SelectBox>
      </div>
      <div data-testid="select-one" style={fixed({ left: 400, top: 40 })}>
        <SelectBox value="only" onChange={() => undefined} title="One" style={{ width: 120 }}>
          <option value="only">Only</option>
        </SelectBox>
      </div>
      <div data-testid="select-top" style={fixed({ left: 600, top: 40 })}>
        <SelectBox value={sel} onChange={(e) => setSel(e.target.value)} title="Top" style={{ width: 150 }}>
          {many}
        </SelectBox>
      </div>
      <output data-testid="chosen">{sel}</output>
    </>
  );
}

function ModalView() {
  return (
    <>
      <Gallery />
      <div className="overlay">
        <div className="modal" role="dialog" aria-label="Export">
          <h2>Export video</h2>
          <p style={{ color: "var(--text-dim)", fontSize: 13 }}>Rendering frame 412 of 1030.</p>
          <div className="progress-bar">
            <div style={{ width: "40%" }} />
          </div>
          <div className="g-row" style={{ justifyContent: "flex-end" }}>
            <button className="btn btn-ghost">Cancel</button>
            <button className="btn btn-primary">Open folder</button>
          </div>
        </div>
      </div>
    </>
  );
}

const css = `
.g-page { display: flex; height: 100%; }
.g-main { flex: 1; min-width: 0; overflow: auto; padding: 24px; display: flex; flex-wrap: wrap; align-content: flex-start; gap: 16px; }
.g-card { background: var(--bg-elev); border-radius: var(--r-card); padding: 20px; display: flex; flex-direction: column; gap: 12px; box-shadow: 0 0 0 1px var(--border); }
.g-row { display: flex; align-items: center; gap: 10px; flex-wrap: wrap; }
.g-icons { display: grid; grid-template-columns: repeat(8, 74px); gap: 8px; }
.g-icon { display: flex; flex-direction: column; align-items: center; gap: 4px; font-size: 10px; color: var(--text-dim); }
.g-lanes { display: flex; flex-wrap: wrap; gap: 6px; max-width: 420px; }
.g-lanes span { padding: 3px 8px; border-radius: 6px; font-size: 11px; font-weight: 700; }
`;
const style = document.createElement("style");
style.textContent = css;
document.head.append(style);

const view = params.get("view");
createRoot(document.getElementById("root")!).render(
  view === "edges" ? <Edges /> : view === "modal" ? <ModalView /> : <Gallery />,
);
