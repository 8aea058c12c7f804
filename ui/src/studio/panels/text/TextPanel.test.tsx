// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { textLooks } from "../../../model/elements/textLooks";
import { textOverlayDefaults, type TextOverlay } from "../../../model/elements/textOverlay";
import { TextPanel, type TextPanelProps, type TextPatch } from "./TextPanel";
import { lookGlyph } from "./LookGlyph";
import { textChipLabel } from "./textList";

afterEach(cleanup);

const overlay = (id: string, fields: Partial<TextOverlay> = {}): TextOverlay => ({
  ...textOverlayDefaults,
  id,
  start: 0,
  end: 3,
  ...fields,
});

function setup(texts: TextOverlay[], selected: TextOverlay | null = null) {
  const props: TextPanelProps = {
    texts,
    selected,
    fmtTime: (s) => `${s.toFixed(1)}s`,
    onAdd: vi.fn(),
    onSelect: vi.fn(),
    onPatch: vi.fn(),
    onRemove: vi.fn(),
    onDuplicate: vi.fn(),
    onApplyLook: vi.fn(),
  };
  render(<TextPanel {...props} />);
  return { props, user: userEvent.setup() };
}

/** A panel over one overlay that takes its own patches, as the studio does. */
function Live({ start, onPatch }: { start: TextOverlay; onPatch: (p: TextPatch) => void }) {
  const [t, setT] = useState(start);
  return (
    <TextPanel
      texts={[t]}
      selected={t}
      fmtTime={String}
      onAdd={vi.fn()}
      onSelect={vi.fn()}
      onRemove={vi.fn()}
      onDuplicate={vi.fn()}
      onApplyLook={vi.fn()}
      onPatch={(_id, p) => {
        onPatch(p);
        setT((old) => ({ ...old, ...p }));
      }}
    />
  );
}

const heads = () => [...document.querySelectorAll(".acc-name")].map((n) => n.textContent);
const section = (title: string) => screen.getByText(title, { selector: ".acc-name" }).closest(".acc") as HTMLElement;
const openSection = async (user: ReturnType<typeof userEvent.setup>, title: string) => {
  const acc = section(title);
  if (!acc.classList.contains("open")) await user.click(acc.querySelector(".acc-head")!);
  return section(title);
};
const countOf = (title: string) => section(title).querySelector(".acc-count")?.textContent ?? "0";
const sliderIn = (scope: HTMLElement, label: string) =>
  within(scope)
    .getByText(label, { selector: ".row-label" })
    .closest(".insp-row")!
    .querySelector("input[type=range]") as HTMLInputElement;

describe("TextPanel lists", () => {
  it("shows only the look grid and an empty list without overlays", async () => {
    const { user, props } = setup([]);
    expect(heads()).toEqual(["Add text", "Texts"]);
    const list = await openSection(user, "Texts");
    expect(list.querySelector(".acc-body")!.textContent).toBe("No text yet — pick a look above.");
    const tiles = section("Add text").querySelectorAll(".preset-tile");
    expect([...tiles].map((t) => t.getAttribute("data-tip"))).toEqual(textLooks.map((l) => l.label));
    await user.click(tiles[6] as HTMLElement);
    expect(props.onAdd).toHaveBeenCalledWith("big");
  });

  it("opens Add text, Text and Style at first once an overlay is selected", () => {
    const t = overlay("a");
    setup([t], t);
    expect(heads()).toEqual(["Add text", "Texts", "Text", "Style", "Motion", "Plate", "Layout", "Effects"]);
    const open = [...document.querySelectorAll(".acc.open .acc-name")].map((n) => n.textContent);
    expect(open).toEqual(["Add text", "Text", "Style"]);
  });

  it.each([
    ["*Click* here first", "Click here fir"],
    ["Two\nlines", "Two"],
    ["**", "Text"],
    ["", "Text"],
    ["\nsecond line only", "Text"],
    // 13 letters and an emoji of two UTF-16 units: the emoji is the 14th code point and stays whole
    ["abcdefghijklm😀zz", "abcdefghijklm😀"],
  ])("a chip of %j reads %j", (text, label) => {
    expect(textChipLabel(text)).toBe(label);
  });

  it("lists chips by start with the selected one active, and selects on click", async () => {
    const late = overlay("late", { start: 8, text: "Later" });
    const early = overlay("early", { start: 2, text: "*Hello* world" });
    const { user, props } = setup([late, early], late);
    await openSection(user, "Texts");
    const chips = [...document.querySelectorAll(".tp-chip")];
    expect(chips.map((c) => c.textContent)).toEqual(["2.0s · Hello world", "8.0s · Later"]);
    expect(chips.map((c) => c.classList.contains("active"))).toEqual([false, true]);
    await user.click(chips[0] as HTMLElement);
    expect(props.onSelect).toHaveBeenCalledWith("early");
    await user.click(screen.getByRole("button", { name: "Duplicate" }));
    await user.click(screen.getByRole("button", { name: "Remove" }));
    expect(props.onDuplicate).toHaveBeenCalledWith("late");
    expect(props.onRemove).toHaveBeenCalledWith("late");
  });

  it("counts plate, layout and effects", () => {
    const cases: [Partial<TextOverlay>, string, string, string][] = [
      [{ bg: "none", gradient: "none", rotate: 0, opacity: 1, shadow: 0, outline: 0, glow: 0, underline: false }, "0", "0", "0"],
      [
        { bg: "#0a84ff", gradient: "vertical", rotate: 0.5, opacity: 0.99, shadow: 0.01, outline: 0, glow: 0, underline: true },
        "1",
        "1",
        "1",
      ],
      [
        { gradient: "horizontal", rotate: -0.6, opacity: 0.98, shadow: 0.02, outline: 0.5, glow: 0.3, underline: true },
        "0",
        "3",
        "4",
      ],
      [{ rotate: 45, opacity: 1, shadow: 0.5, outline: 0.011, glow: 0, underline: false }, "0", "1", "2"],
    ];
    for (const [fields, plate, layout, effects] of cases) {
      const t = overlay("a", fields);
      setup([t], t);
      expect([countOf("Plate"), countOf("Layout"), countOf("Effects")]).toEqual([plate, layout, effects]);
      cleanup();
    }
  });
});

describe("TextPanel editing", () => {
  it("turns the plate off and on again with its first colour", async () => {
    const sent = vi.fn();
    render(<Live start={overlay("a", { bg: "#ff375f" })} onPatch={sent} />);
    const user = userEvent.setup();
    const plate = await openSection(user, "Plate");
    const toggle = within(plate).getAllByRole("switch")[0];
    await user.click(toggle);
    expect(within(section("Plate")).queryByText("Opacity")).toBeNull();
    await user.click(within(section("Plate")).getAllByRole("switch")[0]);
    expect(sent.mock.calls).toEqual([[{ bg: "none" }], [{ bg: "#1d1d1f" }]]);
    expect(within(section("Plate")).getByText("Opacity")).toBeTruthy();
  });

  it("reads the exit length as same below 0.01 and hides it for a cut", async () => {
    const user = userEvent.setup();
    const cases: [TextOverlay["animOut"], number, string | null][] = [
      ["same", 0, "same"],
      ["fade", 0.009, "same"],
      ["fade", 0.5, "0.5s"],
      ["none", 0.5, null],
    ];
    for (const [animOut, animOutDur, shown] of cases) {
      const t = overlay("a", { animOut, animOutDur });
      render(<TextPanel {...setupProps(t)} />);
      const motion = await openSection(user, "Motion");
      const out = within(motion).queryByText("Out", { selector: ".row-label" });
      expect(out ? out.closest(".insp-row")!.querySelector(".val")!.textContent : null).toBe(shown);
      cleanup();
    }
  });

  it("sends exactly one field from every slider, swatch, toggle and segment", async () => {
    const t = overlay("a", { bg: "#1d1d1f", bgBorder: 0.5, gradient: "vertical", shadow: 0.5, outline: 0.5, glow: 0.5 });
    const { user, props } = setup([t], t);
    for (const title of ["Motion", "Plate", "Layout", "Effects"]) await openSection(user, title);
    const patch = props.onPatch as ReturnType<typeof vi.fn>;
    const sliders = [...document.querySelectorAll<HTMLInputElement>("input[type=range]")];
    expect(sliders).toHaveLength(16);
    for (const s of sliders) fireEvent.change(s, { target: { value: s.value === s.max ? s.min : s.max } });
    const buttons = [...document.querySelectorAll<HTMLButtonElement>(".dot-swatch, [role=switch], .seg-buttons > button")];
    for (const b of buttons) fireEvent.click(b);
    expect(patch.mock.calls.length).toBe(sliders.length + buttons.length);
    for (const [id, p] of patch.mock.calls) {
      expect(id).toBe("a");
      expect(Object.keys(p)).toHaveLength(1);
    }
    const fields = new Set(patch.mock.calls.map(([, p]) => Object.keys(p)[0]));
    expect([...fields].sort()).toEqual(
      [
        "size",
        "weight",
        "color",
        "accent",
        "align",
        "animDur",
        "animOut",
        "animOutDur",
        "idle",
        "bg",
        "bgOpacity",
        "bgRadius",
        "bgPad",
        "bgBorder",
        "bgBorderColor",
        "gradient",
        "color2",
        "letterSpacing",
        "lineHeight",
        "maxWidth",
        "rotate",
        "opacity",
        "shadow",
        "shadowColor",
        "outline",
        "outlineColor",
        "glow",
        "glowColor",
        "underline",
        "uppercase",
        "italic",
      ].sort(),
    );
    expect(patch).toHaveBeenCalledWith("a", { rotate: 45 });
    expect(sliderIn(section("Style"), "Size").step).toBe("0.005");
  });

  it("sends the text as typed and applies a look through its own callback", async () => {
    const t = overlay("a", { text: "" });
    const { user, props } = setup([t], t);
    const area = screen.getByPlaceholderText("Your text");
    fireEvent.change(area, { target: { value: "One\nTwo" } });
    expect(props.onPatch).toHaveBeenCalledWith("a", { text: "One\nTwo" });
    await user.click(within(section("Text")).getByRole("button", { name: "Look Title" }));
    await user.click(screen.getByRole("option", { name: "Lower third" }));
    expect(props.onApplyLook).toHaveBeenCalledWith("a", "lower");
    expect(props.onPatch).toHaveBeenCalledTimes(1);
  });
});

describe("look glyphs", () => {
  it("gives every look its class and text, and an unknown look the title's", () => {
    const rows = textLooks.map((l) => [l.key, lookGlyph(l.key).className, lookGlyph(l.key).text]);
    expect(rows).toEqual([
      ["title", "pg-title", "Aa"],
      ["subtitle", "pg-sub", "Aa"],
      ["pill", "pg-pill", "Aa"],
      ["lower", "pg-lower", "Aa"],
      ["marker", "pg-marker", "Aa"],
      ["type", "pg-type", "Aa_"],
      ["big", "pg-big", "42"],
      ["quote", "pg-quote", "“Aa”"],
      ["glitch", "pg-glitch", "AA"],
      ["wave", "pg-wave", "Aa"],
      ["outline", "pg-outline", "AA"],
      ["caption", "pg-caption", "Aa"],
      ["neon", "pg-neon", "Aa"],
      ["gradient", "pg-gradient", "Aa"],
      ["tag", "pg-tag", "NEW"],
      ["handwrite", "pg-hand", "Aa"],
    ]);
    expect(lookGlyph("toString")).toEqual(lookGlyph("title"));
  });
});

function setupProps(t: TextOverlay): TextPanelProps {
  return {
    texts: [t],
    selected: t,
    fmtTime: String,
    onAdd: vi.fn(),
    onSelect: vi.fn(),
    onPatch: vi.fn(),
    onRemove: vi.fn(),
    onDuplicate: vi.fn(),
    onApplyLook: vi.fn(),
  };
}
