// The Text panel's look glyphs and the Sections panel's template icons at their 18 px, and both
// panels in an inspector column. ?theme=dark|light; ?view=panels shows the panels.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import { sectionFromTemplate, sectionTemplates } from "../../src/model/sectionTemplates";
import { textLooks } from "../../src/model/elements/textLooks";
import { textOverlayDefaults, type TextOverlay } from "../../src/model/elements/textOverlay";
import type { Section } from "../../src/model/elements/section";
import { LookGlyph, TextPanel } from "../../src/studio/panels/text";
import { SectionsPanel, TemplateIcon } from "../../src/studio/panels/sections";

const params = new URLSearchParams(location.search);
document.documentElement.setAttribute("data-theme", params.get("theme") === "dark" ? "dark" : "light");

function Sheet() {
  return (
    <main className="ic-sheet">
      <h3 className="label">Text looks</h3>
      <div className="ic-grid">
        {textLooks.map((l) => (
          <figure key={l.key} className="ic-cell" data-testid={`look-${l.key}`}>
            <div className="ic-mark">
              <LookGlyph look={l.key} />
            </div>
            <figcaption>{l.key}</figcaption>
          </figure>
        ))}
      </div>
      <h3 className="label">Section templates</h3>
      <div className="ic-grid">
        {[...sectionTemplates.map((t) => t.key), "unknown"].map((key) => (
          <figure key={key} className="ic-cell" data-testid={`template-${key}`}>
            <div className="ic-mark">
              <TemplateIcon template={key} size={18} />
            </div>
            <figcaption>{key}</figcaption>
          </figure>
        ))}
      </div>
    </main>
  );
}

const texts: TextOverlay[] = [
  { ...textOverlayDefaults, id: "t1", start: 1.2, end: 4, text: "*Welcome* to the tour", bg: "#1d1d1f", gradient: "vertical" },
  { ...textOverlayDefaults, id: "t2", start: 6, end: 9, text: "Click 🎯 the record button", look: "pill" },
];

const sample = (key: string, id: string, at: number, patch: Partial<Section> = {}): Section => ({
  ...sectionFromTemplate(
    sectionTemplates.find((t) => t.key === key)!,
    id,
    at,
  ),
  ...patch,
});

const sections: Section[] = [
  sample("title", "s1", 0),
  sample("bar", "s2", 12, { replace: true }),
  sample("stat", "s3", 20, { mode: "overlay", bg: "video", bgDim: 0.55, bgBlur: 0.25 }),
];

function Panels() {
  const [text, setText] = useState<string>("t1");
  const [insert, setInsert] = useState<string>(params.get("section") ?? "s2");
  const noop = () => undefined;
  return (
    <div className="ic-panels">
      <aside className="inspector" data-testid="text-inspector">
        <TextPanel
          texts={texts}
          selected={texts.find((t) => t.id === text) ?? null}
          fmtTime={(s) => s.toFixed(1)}
          onAdd={noop}
          onSelect={setText}
          onPatch={noop}
          onRemove={noop}
          onDuplicate={noop}
          onApplyLook={noop}
        />
      </aside>
      <aside className="inspector" data-testid="sections-inspector">
        <SectionsPanel
          inserts={sections}
          selected={sections.find((s) => s.id === insert) ?? null}
          fmtTime={(s) => s.toFixed(1)}
          fileUrl={(f) => f}
          onAdd={noop}
          onSelect={setInsert}
          onPatch={noop}
          onRemove={noop}
          onDuplicate={noop}
          onPreview={noop}
          onImportMedia={noop}
          onImportPicture={noop}
        />
      </aside>
    </div>
  );
}

const css = `
.ic-sheet { padding: 20px; display: flex; flex-direction: column; gap: 12px; }
.ic-grid { display: grid; grid-template-columns: repeat(9, 84px); gap: 8px; }
.ic-cell { display: flex; flex-direction: column; align-items: center; gap: 4px; font-size: 10px; color: var(--text-dim); }
.ic-mark { display: grid; place-items: center; width: 64px; height: 36px; border-radius: 8px; background: var(--bg-elev); color: var(--text); }
.ic-panels { display: flex; gap: 24px; height: 100%; padding: 0 24px; }
.ic-panels .inspector { height: 100%; }
`;
const style = document.createElement("style");
style.textContent = css;
document.head.appendChild(style);

createRoot(document.getElementById("root")!).render(params.get("view") === "panels" ? <Panels /> : <Sheet />);
