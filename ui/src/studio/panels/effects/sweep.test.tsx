// @vitest-environment jsdom
import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { effectKinds, type EffectKind } from "../../../model/elements/effect";
import { newEffect } from "../../../model/elements/effectCatalogue";
import { EffectEditor } from "./EffectEditor";

afterEach(cleanup);

// Written from the panel's table: each kind's rows from its defaults, top to bottom, and what a
// change on each patches. Sliders: label min–max/step; swatches: label [colours, "accent" for the
// seven accent dots]; segmented controls: their options; text fields: their placeholder.
const A = "accent";
const EASE = "Ease 0.1–1.5/0.05: transition";
const PILL = "Size 0.6–2/0.05: pillSize";
const rows: Record<EffectKind, string[]> = {
  callout: [
    "Label: text",
    "Pill|Rounded|Square|Plain: pillShape",
    PILL,
    "Number left|Right|No number: badge",
    "Number 1–30/1: number",
    "Line|Elbow|Curve|None: leader",
    "Arrow head: arrowHead",
    "Mark target: outline",
    `Color [${A}]: color`,
    "Text [#141414 #ffffff]: textColor",
    EASE,
  ],
  tooltip: [
    "Title: text",
    "Body, one line per row: body",
    "Rounded|Square|Soft: pillShape",
    PILL,
    "Float 0–1/0.05: bob",
    "Mark target: outline",
    `Card [${A}]: color`,
    "Text [#ffffff #141414]: textColor",
    "“Drag the card on the preview.”",
    EASE,
  ],
  arrow: ["Sleek|Curved|Sketch: style", "Weight 0.006–0.03/0.001: size", "Nudge 0–1/0.05: bob", `Color [${A}]: color`, EASE],
  loupe: [
    "Follow cursor: follow",
    "Circle|Rounded|Square|Pill|Hex: shape",
    "Magnify 0–1/0.05: scale",
    "Lens size 0.1–0.6/0.01: size",
    `Rim [${A}]: color`,
    EASE,
  ],
  split: [
    "Screen left|Screen right: lx+side",
    "Magnify 0–1/0.05: scale",
    "Dim rest 0–1/0.05: dim",
    "Shadow 0–1/0.05: strength",
    "Shadow softness 0–1/0.05: softness",
    "Lift 0–1/0.05: bob",
    "Shadow color [#000000 #ffffff #ffd640 #60a5fa #f472b6]: textColor",
    `Guides [${A}]: color`,
    "“Drag the enlargement on the preview.”",
    EASE,
  ],
  focus: [
    "Follow cursor: follow",
    "Blur 0–1/0.05: scale",
    "Edge 0–1/0.05: softness",
    "Darken 0–0.8/0.05: dim",
    "Frame: outline",
    `Frame color [${A}]: color`,
    EASE,
  ],
  trace: [
    "Circle|Rounded|Square|Pill|Hex: shape",
    "Runners 1–6/1: count",
    "Length 0–1/0.05: scale",
    "Speed 0–1/0.05: bob",
    "Weight 0.002–0.02/0.001: size",
    "Glow 0–1/0.05: strength",
    "Outline: outline",
    `Color [${A}]: color`,
    EASE,
  ],
  lowerthird: [
    "Name: text",
    "Role or subtitle: body",
    "Bar left|Bar right: lx+side",
    "Rounded|Square|Pill: pillShape",
    PILL,
    "Frosted plate: outline",
    `Accent [${A}]: color`,
    "Text [#ffffff #141414]: textColor",
    "“Drag it on the preview.”",
    EASE,
  ],
  steps: [
    "What this step is (optional): text",
    "Step 1–5/1: number",
    "Of 1–20/1: count",
    "Pill|Rounded|Square: pillShape",
    PILL,
    "Frosted plate: outline",
    `Accent [${A}]: color`,
    "Text [#ffffff #141414]: textColor",
    "“Drag it on the preview.”",
    EASE,
  ],
  reveal: [
    "Pixels|Blur|Plate|Dim: mode",
    "Strength 0–1/0.05: scale",
    "←|→|↑|↓|Iris|Dissolve|Blinds|Pop: direction",
    "Starts at 0–1/0.05: phase",
    "Takes 0.1–3/0.05: transition",
    "Label on the cover (optional): text",
    "Conceal: reverse",
    "Frame: outline",
    "Glow 0–1/0.05: flash",
    `Frame [${A}]: color`,
  ],
  sticker: [
    "Emoji|Picture / GIF: import",
    "tabs Reactions|Marks|Pointers|Objects",
    "emoji ×16: text",
    "Or type any emoji: text",
    "Pop|Bounce|Wiggle|Float|Spin: motion",
    "Size 0.06–0.8/0.01: size",
    "Motion 0–1/0.05: bob",
    "Tilt -180–180/1: rotate",
    "Opacity 0.1–1/0.05: strength",
    "Flip: reverse",
    EASE,
  ],
  confetti: [
    "Pieces 20–400/10: number",
    "Spread 0–1/0.05: softness",
    "Piece size 0.006–0.03/0.001: size",
    `Accent [${A}]: color`,
    EASE,
  ],
  shine: ["→|←|↓|↑: direction", "Width 0.05–0.6/0.01: size", "Brightness 0.1–1/0.05: strength", "Sweeps 1–6/1: count", EASE],
  glitch: ["Intensity 0.1–1/0.05: strength", "Slices 1–16/1: count", "Length 0.15–2/0.05: end"],
  shake: ["Strength 0.1–1/0.05: scale", "Flash 0–1/0.05: flash", "Length 0.15–1.2/0.05: end"],
  inset: [
    "Magnify 0–1/0.05: scale",
    "Card size 0.5–1.6/0.05: pillSize",
    "Shadow 0–1/0.05: strength",
    "Shadow softness 0–1/0.05: softness",
    "Lift 0–1/0.05: bob",
    "Guides: outline",
    `Border [${A}]: color`,
    "“Drag the card on the preview.”",
    EASE,
  ],
  isolate: [
    "Darken 0–0.9/0.05: dim",
    "Edge 0–1/0.05: softness",
    "Lift 0–1/0.05: scale",
    "Shadow 0–1/0.05: strength",
    "Outline: outline",
    EASE,
  ],
  colorpop: ["Desaturate 0.2–1/0.05: strength", "Outline: outline", EASE],
  hover: ["Lift 0–1/0.05: scale", "Tilt 0–1/0.05: bob", "Shadow 0–1/0.05: strength", "Outline: outline", EASE],
  underline: ["Straight|Hand-drawn|Double: style", "Weight 0.003–0.02/0.001: size", `Color [${A}]: color`, EASE],
  selection: ["Weight 0.001–0.008/0.0005: size", "Speed 0–1/0.05: bob", "Handles: outline", `Color [${A}]: color`, EASE],
  check: [
    "Tick|Cross|Warning|Info: color+variant",
    "Centre|↖|↗|↙|↘|Top|Bottom|Left|Right: anchor",
    "Size 0.02–0.12/0.005: size",
    "Shadow 0–1/0.05: strength",
    `Color [${A}]: color`,
    "Mark [#ffffff #141414]: textColor",
    EASE,
  ],
  badge: [
    "3, New, Beta…: text",
    "Centre|↖|↗|↙|↘|Top|Bottom|Left|Right: anchor",
    "Size 0.012–0.06/0.002: size",
    "Pulse 0–1/0.05: bob",
    `Color [${A}]: color`,
    "Text [#ffffff #141414]: textColor",
    EASE,
  ],
  flash: [
    "Blinks 1–8/1: count",
    "Strength 0.1–1/0.05: strength",
    "Length 0.3–4/0.1: end",
    "Outline: outline",
    `Color [${A}]: color`,
  ],
  wiggle: ["Amount 0.1–1/0.05: scale", "Speed 0–1/0.05: bob", "Shadow 0–1/0.05: strength", "Length 0.3–4/0.1: end", EASE],
  popup: ["Magnify 0.1–1/0.05: scale", "Dim rest 0–0.8/0.05: dim", "Shadow 0–1/0.05: strength", "Outline: outline", EASE],
  flip: [
    "Sideways|Over: direction",
    "Shadow 0–1/0.05: strength",
    "Back face [#1d1d22 #ffffff #ffd640 #60a5fa #f472b6]: color",
    EASE,
  ],
  elastic: ["Amount 0.1–1/0.05: scale", "Beats 1–6/1: count", "Shadow 0–1/0.05: strength", "Length 0.4–5/0.1: end"],
  jolt: [
    "Amount 0.1–1/0.05: scale",
    "Shakes 1–8/1: count",
    "Shadow 0–1/0.05: strength",
    "Tint: outline",
    `Color [${A}]: color`,
    "Length 0.3–3/0.1: end",
  ],
  blurin: ["Zoom 0–1/0.05: scale", EASE],
  dimmer: ["Darken 0–0.9/0.05: dim", "Grey out 0–1/0.05: strength", "Stripes: outline", EASE],
  counter: [
    "Value: 1,284 · $1.2M · 87%: text",
    "Caption (optional): body",
    "Above|Below|Over: anchor",
    "Counts for 0.1–1/0.05: scale",
    "Pill|Rounded|Square: pillShape",
    PILL,
    "Frosted plate: outline",
    "Text [#ffffff #141414]: textColor",
    EASE,
  ],
  keys: [
    "Ctrl+Shift+P: text",
    "Below|Above|Over: anchor",
    PILL,
    "Repeat 0–1/0.05: bob",
    "Text [#ffffff #141414]: textColor",
    EASE,
  ],
  grain: ["Amount 0.05–1/0.05: strength", "Grain size 0–1/0.05: scale", EASE],
  grade: ["Warm|Cool|Mono|Faded|Vivid|Noir: variant", "Strength 0.1–1/0.05: strength", EASE],
  vignette: [
    "Darkness 0.1–1/0.05: dim",
    "Softness 0–1/0.05: softness",
    "Color [#000000 #141414 #1b2a5b #3a0a1e #ffffff]: color",
    EASE,
  ],
  letterbox: ["Bars 0.1–0.6/0.02: size", "Color [#000000 #141414 #ffffff #f2f0e9]: color", EASE],
  leak: [
    "↖|↗|↙|↘: corner",
    "Size 0.2–1.2/0.05: size",
    "Brightness 0.1–1/0.05: strength",
    "Drift 0–1/0.05: bob",
    "Color [#ff9a3c #ffd640 #ff6b6b #f472b6 #60a5fa #ffffff]: color",
    EASE,
  ],
};

// Kinds placed without a drawn region at their defaults: no region button in the head row.
const noRegion = new Set([
  "loupe",
  "sticker",
  "confetti",
  "lowerthird",
  "steps",
  "shine",
  "glitch",
  "shake",
  "vignette",
  "letterbox",
  "leak",
  "grain",
  "grade",
]);

const ACCENT = "#ffd640 #ff4d4d #4ade80 #60a5fa #f472b6 #ffffff #141414";

function setup(kind: EffectKind) {
  const effect = newEffect(kind, 2, 60, [], "e1");
  const spies = { onPatch: vi.fn(), onRemove: vi.fn(), onEdit: vi.fn(), onPreview: vi.fn(), onImportSticker: vi.fn() };
  const { container } = render(<EffectEditor effect={effect} editing={false} mediaUrl={(f) => `asset://${f}`} {...spies} />);
  return { effect, spies, editor: container.querySelector(".fx-editor")! };
}

/** Acts on one row of the editor and says what the row is and what the act patched. */
function exercise(row: Element, spies: ReturnType<typeof setup>["spies"]): string {
  spies.onPatch.mockClear();
  spies.onImportSticker.mockClear();
  let name: string;
  const range = row.querySelector<HTMLInputElement>("input[type=range]");
  const label = () => row.querySelector(".row-label")!.textContent;
  if (row.matches("input, textarea")) {
    name = (row as HTMLInputElement).placeholder;
    fireEvent.change(row, { target: { value: "x" } });
  } else if (row.matches(".fx-seg")) {
    const buttons = [...row.querySelectorAll("button")];
    name = buttons.map((b) => b.textContent).join("|");
    fireEvent.click(buttons.find((b) => !b.classList.contains("active"))!);
  } else if (row.matches(".fx-chips")) {
    const tabs = [...row.querySelectorAll("button")];
    fireEvent.click(tabs[1]!);
    return "tabs " + tabs.map((b) => b.textContent).join("|") + (spies.onPatch.mock.calls.length ? " patched" : "");
  } else if (row.matches(".fx-emoji-grid")) {
    const cells = [...row.querySelectorAll("button")];
    name = `emoji ×${cells.length}`;
    fireEvent.click(cells.find((b) => !b.classList.contains("active"))!);
  } else if (row.matches(".fx-note")) {
    return `“${row.textContent}”`;
  } else if (range) {
    const [min, max, step] = [range.min, range.max, range.step];
    name = `${label()} ${min}–${max}/${step}`;
    fireEvent.change(range, { target: { value: Number(range.value) === Number(min) ? max : min } });
  } else if (row.querySelector("[role=switch]")) {
    name = label()!;
    fireEvent.click(row.querySelector("[role=switch]")!);
  } else if (row.querySelector(".dot-swatches")) {
    const dots = [...row.querySelectorAll(".dot-swatch")];
    const colors = dots.map((d) => d.getAttribute("aria-label")).join(" ");
    name = `${label()} [${colors === ACCENT ? "accent" : colors}]`;
    fireEvent.click(dots.find((d) => !d.classList.contains("active"))!);
  } else {
    return `unknown row ${row.outerHTML.slice(0, 80)}`;
  }
  if (spies.onImportSticker.mock.calls.length) return `${name}: import${spies.onPatch.mock.calls.length ? " and a patch" : ""}`;
  const calls = spies.onPatch.mock.calls;
  if (calls.length !== 1) return `${name}: ${calls.length} patches`;
  return `${name}: ${Object.keys(calls[0]![0] as object)
    .sort()
    .join("+")}`;
}

describe("every kind's editor from its defaults", () => {
  it.each([...effectKinds])("%s", (kind) => {
    const { spies, editor } = setup(kind);
    const [head, ...body] = [...editor.children];
    const remove = body.pop()!;
    const region = kind === "focus" ? ["Place"] : noRegion.has(kind) ? [] : ["Draw region"];
    expect([...head!.querySelectorAll("button")].map((b) => b.textContent)).toEqual([...region, "Play"]);
    expect(body.map((row) => exercise(row, spies))).toEqual(rows[kind]);
    expect(remove.textContent).toBe(" Remove");
    expect(remove.className).toContain("btn-danger");
    expect(remove.querySelector("svg")).not.toBeNull();
  });
});
