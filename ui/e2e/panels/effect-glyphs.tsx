// Every effect and pointer-effect glyph at the size the panels use, named, in both themes
// (?theme=dark|light); ?size=72 draws them larger for looking closely. ?view=panel shows the
// glyphs where they live: the effects panel in the inspector, over a small edit that keeps its
// own state as the studio would.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import { registerStandInFonts } from "../../src/media/fonts";
import type { Effect, EffectKind } from "../../src/model/elements/effect";
import { newEffect } from "../../src/model/elements/effectCatalogue";
import { EffectsList } from "../../src/studio/panels/effects";
import { CursorEffectGlyph, EffectGlyph, cursorEffectGlyphs, effectGlyphs } from "../../src/studio/panels/glyphs";

const params = new URLSearchParams(location.search);
document.documentElement.setAttribute("data-theme", params.get("theme") === "dark" ? "dark" : "light");
const size = Number(params.get("size")) || 18;
// The emoji grid draws with the bundled emoji face, as the studio registers it.
registerStandInFonts();

function Cell({ name, children }: { name: string; children: JSX.Element }) {
  return (
    <figure className="glyph-cell" data-glyph={name} style={{ margin: 0, width: 88, textAlign: "center" }}>
      {children}
      <figcaption style={{ fontSize: 11, opacity: 0.7 }}>{name}</figcaption>
    </figure>
  );
}

function Grid({ title, children }: { title: string; children: JSX.Element[] }) {
  return (
    <section style={{ marginBottom: 16 }}>
      <h3 className="label">{title}</h3>
      <div style={{ display: "flex", flexWrap: "wrap", gap: 8 }}>{children}</div>
    </section>
  );
}

function Glyphs() {
  return (
    <main style={{ padding: 16, width: 960 }}>
      <Grid title="Effects">
        {Object.keys(effectGlyphs).map((k) => (
          <Cell key={k} name={k}>
            <EffectGlyph kind={k} size={size} />
          </Cell>
        ))}
      </Grid>
      <Grid title="Pointer effects">
        {Object.keys(cursorEffectGlyphs).map((k) => (
          <Cell key={k} name={k}>
            <CursorEffectGlyph kind={k} size={size} />
          </Cell>
        ))}
      </Grid>
    </main>
  );
}

const first: Effect[] = [
  newEffect("callout", 6, 60, [], "c2"),
  newEffect("callout", 1.5, 60, [], "c1"),
  newEffect("sticker", 3, 60, [], "s1"),
  newEffect("check", 8, 60, [], "k1"),
];

function Panel() {
  const [fx, setFx] = useState(first);
  const [selectedId, setSelectedId] = useState<string | null>(params.get("select") ?? "c1");
  const [open, setOpen] = useState<Partial<Record<EffectKind, boolean>>>({});
  const [editing, setEditing] = useState(false);
  const selected = fx.find((e) => e.id === selectedId) ?? null;
  return (
    <aside className="inspector" data-testid="inspector" style={{ height: "100vh" }}>
      <EffectsList
        fx={fx}
        selected={selected}
        open={open}
        editing={editing}
        onToggle={(kind) => setOpen((o) => ({ ...o, [kind]: !(o[kind] ?? selected?.kind === kind) }))}
        onAdd={(kind) => {
          const e = newEffect(kind, 2, 60, fx, `n${fx.length}`);
          setFx([...fx, e]);
          setSelectedId(e.id);
        }}
        onSelect={setSelectedId}
        onPatch={(id, patch) => setFx((list) => list.map((e) => (e.id === id ? { ...e, ...patch } : e)))}
        onRemove={(id) => {
          setFx((list) => list.filter((e) => e.id !== id));
          setSelectedId(null);
        }}
        onEdit={setEditing}
        onPreview={() => {}}
        onImportSticker={() => {}}
        mediaUrl={(f) => f}
        fmtTime={(s) => `${Math.floor(s / 60)}:${(s % 60).toFixed(1).padStart(4, "0")}`}
      />
    </aside>
  );
}

createRoot(document.getElementById("root")!).render(params.get("view") === "panel" ? <Panel /> : <Glyphs />);
