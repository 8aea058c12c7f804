// Every effect and pointer-effect glyph at the size the panels use, named, in both themes
// (?theme=dark|light); ?size=72 draws them larger for looking closely.
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import { CursorEffectGlyph, EffectGlyph, cursorEffectGlyphs, effectGlyphs } from "../../src/studio/panels/glyphs";

const params = new URLSearchParams(location.search);
document.documentElement.setAttribute("data-theme", params.get("theme") === "dark" ? "dark" : "light");
const size = Number(params.get("size")) || 18;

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

function Page() {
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

createRoot(document.getElementById("root")!).render(<Page />);
