import { StrictMode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { brandWindow } from "../bridge/commands";
import { installDragRegions } from "../framework/drag";
import { currentWindow } from "../framework/window";
import { App, TRANSPARENT_LABELS, rootKind } from "./App";
import { initTheme } from "../kit/theme";
import { initTooltips } from "./tooltips";
import { reportFirstPaint } from "./firstPaint";

// What every window does when its page loads: theme, tooltips and icon first, then one React
// root chosen by the window's label.
export function boot(doc: Document = document): Root | null {
  initTheme();
  initTooltips(doc);
  void brandWindow();
  installDragRegions(doc);
  const label = currentWindow().label;
  // The page is clear until here: a see-through window's first frame must not be painted opaque.
  // Main's background comes at once, not through the fade kept for theme changes.
  if (!TRANSPARENT_LABELS.includes(rootKind(label))) {
    doc.body.style.transition = "none";
    doc.body.classList.add("page-bg");
    void getComputedStyle(doc.body).backgroundColor;
    doc.body.style.transition = "";
  }
  const element = doc.getElementById("root");
  if (!element) return null;
  const root = createRoot(element);
  root.render(
    <StrictMode>
      <App label={label} />
    </StrictMode>,
  );
  // The launcher's first paint is not its card: it tells once the card is whole and shown.
  if (rootKind(label) !== "launcher") reportFirstPaint();
  return root;
}
