// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Effect, EffectKind } from "../../../model/elements/effect";
import { newEffect } from "../../../model/elements/effectCatalogue";
import type { EffectPatch } from "./controlTypes";
import { EffectEditor } from "./EffectEditor";

afterEach(cleanup);

const make = (kind: EffectKind, fields: Partial<Effect> = {}): Effect => ({ ...newEffect(kind, 2, 60, [], "e1"), ...fields });

/** The editor over an effect the way the studio keeps it: every patch merged in and drawn again. */
function Live({
  initial,
  onPatch,
  onImportSticker,
}: {
  initial: Effect;
  onPatch: (p: EffectPatch) => void;
  onImportSticker?: () => void;
}) {
  const [effect, setEffect] = useState(initial);
  return (
    <EffectEditor
      effect={effect}
      editing={false}
      onPatch={(p) => {
        onPatch(p);
        setEffect((e) => ({ ...e, ...p }));
      }}
      onRemove={() => {}}
      onEdit={() => {}}
      onPreview={() => {}}
      onImportSticker={onImportSticker ?? (() => {})}
      mediaUrl={(f) => `asset://${f}`}
    />
  );
}

function live(initial: Effect, onImportSticker?: () => void) {
  const onPatch = vi.fn<(p: EffectPatch) => void>();
  render(<Live initial={initial} onPatch={onPatch} onImportSticker={onImportSticker} />);
  return onPatch;
}

const row = (label: string) => screen.getAllByText(label, { selector: ".row-label" })[0]!.closest(".insp-row") as HTMLElement;
const slide = (label: string, value: number) => fireEvent.change(within(row(label)).getByRole("slider"), { target: { value } });
const shown = (label: string) => within(row(label)).getByText(/./, { selector: ".val" }).textContent;
const labels = () => [...document.querySelectorAll(".row-label")].map((l) => l.textContent);
const segment = (option: string) => fireEvent.click(screen.getByRole("button", { name: option }));

describe("controls and their side effects", () => {
  it("lowering Of from 5 to 3 with the step at 4 makes the step 3", () => {
    const onPatch = live(make("steps", { number: 4, count: 5 }));
    slide("Of", 3);
    expect(onPatch).toHaveBeenLastCalledWith({ count: 3, number: 3 });
    expect(shown("Step")).toBe("3");
    expect(within(row("Step")).getByRole("slider")).toHaveProperty("max", "3");
    slide("Of", 6);
    expect(onPatch).toHaveBeenLastCalledWith({ count: 6 });
  });

  it("Warning turns a check's colour to #ffd640, and a colour chosen afterwards stays", () => {
    const onPatch = live(make("check"));
    segment("Warning");
    expect(onPatch).toHaveBeenLastCalledWith({ variant: "warn", color: "#ffd640" });
    fireEvent.click(within(row("Color")).getByRole("button", { name: "#60a5fa" }));
    expect(onPatch).toHaveBeenLastCalledWith({ color: "#60a5fa" });
    segment("Warning");
    expect(onPatch).toHaveBeenCalledTimes(2);
    expect(screen.getByRole("button", { name: "Warning" }).className).toContain("active");
    expect(within(row("Color")).getByRole("button", { name: "#60a5fa" }).className).toContain("active");
  });

  it.each([
    ["Tick", "#4ade80"],
    ["Cross", "#ff4d4d"],
    ["Info", "#60a5fa"],
  ])("%s brings %s", (option, color) => {
    const onPatch = live(make("check", { variant: "warn" }));
    segment(option);
    expect(onPatch.mock.calls[0]![0].color).toBe(color);
  });

  it("an empty check variant shows as Tick, an empty grade as Warm, a flip not turning up as Sideways", () => {
    live(make("check", { variant: "" }));
    expect(screen.getByRole("button", { name: "Tick" }).className).toContain("active");
    cleanup();
    live(make("grade", { variant: "" }));
    expect(screen.getByRole("button", { name: "Warm" }).className).toContain("active");
    cleanup();
    live(make("flip", { direction: "dissolve" }));
    expect(screen.getByRole("button", { name: "Sideways" }).className).toContain("active");
  });

  it.each([
    ["split", "Screen right", { side: "right", lx: 0.26 }],
    ["split", "Screen left", { side: "left", lx: 0.74 }],
    ["lowerthird", "Bar right", { side: "right", lx: 0.8 }],
    ["lowerthird", "Bar left", { side: "left", lx: 0.2 }],
  ] as const)("%s: %s also moves the plate", (kind, option, patch) => {
    const onPatch = live(make(kind, { side: option.endsWith("left") ? "right" : "left", lx: 0.5 }));
    segment(option);
    expect(onPatch).toHaveBeenLastCalledWith(patch);
  });

  it("Length sets the end from the start", () => {
    const onPatch = live(make("glitch", { start: 2, end: 2.5 }));
    expect(shown("Length")).toBe("0.5s");
    slide("Length", 1.2);
    expect(onPatch).toHaveBeenLastCalledWith({ end: 3.2 });
    expect(shown("Length")).toBe("1.2s");
  });

  it("switching a loupe's Follow cursor off shows the Place button", () => {
    live(make("loupe", { follow: true }));
    expect(screen.queryByRole("button", { name: "Place" })).toBeNull();
    fireEvent.click(within(row("Follow cursor")).getByRole("switch"));
    expect(screen.getByRole("button", { name: "Place" })).toBeTruthy();
  });
});

describe("rows shown by the effect's state", () => {
  it.each<[EffectKind, Partial<Effect>, string[], string[]]>([
    ["callout", { badge: "none", leader: "none" }, ["Size", "Mark target"], ["Number", "Arrow head"]],
    ["callout", { badge: "right", leader: "curve" }, ["Number", "Arrow head"], []],
    ["focus", { follow: true }, ["Radius", "Blur", "Edge", "Darken"], ["Frame", "Frame color"]],
    ["focus", { follow: false, outline: true }, ["Frame", "Frame color"], ["Radius"]],
    ["focus", { follow: false, outline: false }, ["Frame"], ["Frame color"]],
    ["reveal", { mode: "solid" }, ["Plate", "Text"], ["Strength", "Frame color"]],
    ["reveal", { mode: "blur" }, ["Strength", "Frame"], ["Plate", "Text"]],
    ["steps", { outline: true }, ["Accent"], ["Plate"]],
    ["steps", { outline: false }, ["Plate"], ["Accent"]],
    ["counter", { outline: true }, ["Frosted plate"], ["Plate"]],
    ["counter", { outline: false }, ["Plate"], []],
    ["isolate", { outline: true }, ["Outline color"], []],
    ["colorpop", { outline: true }, ["Outline color"], []],
    ["hover", { outline: true }, ["Outline color"], []],
    ["popup", { outline: true }, ["Outline color"], []],
    ["popup", { outline: false }, [], ["Outline color"]],
    ["jolt", { outline: false }, ["Tint", "Length"], ["Color"]],
  ])("%s with %o", (kind, fields, present, absent) => {
    live(make(kind, fields));
    for (const l of present) expect(labels(), l).toContain(l);
    for (const l of absent) expect(labels(), l).not.toContain(l);
  });
});

describe("value displays", () => {
  it.each<[EffectKind, Partial<Effect>, string, string]>([
    ["loupe", { scale: 0.5 }, "Magnify", "2.5×"],
    ["split", { scale: 0.5 }, "Magnify", "2.5×"],
    ["inset", { scale: 1 }, "Magnify", "3.5×"],
    ["popup", { scale: 0.5 }, "Magnify", "1.30×"],
    ["callout", { pillSize: 1.25 }, "Size", "1.25×"],
    ["selection", { size: 0.003 }, "Weight", "6"],
    ["arrow", { size: 0.014 }, "Weight", "14"],
    ["sticker", { rotate: -45.4 }, "Tilt", "-45°"],
    ["sticker", { size: 0.16 }, "Size", "16"],
    ["tooltip", { transition: 0.5 }, "Ease", "0.5s"],
    ["reveal", { transition: 0.8 }, "Takes", "0.8s"],
    ["steps", { number: 4, count: 3 }, "Step", "3"],
    ["callout", { number: 0 }, "Number", "1"],
    ["confetti", { number: 120 }, "Pieces", "120"],
  ])("%s %o: %s reads %s", (kind, fields, label, text) => {
    live(make(kind, fields));
    expect(shown(label)).toBe(text);
  });
});

describe("sticker source", () => {
  it.each([
    ["a.GIF", "gif"],
    ["clip.gif", "gif"],
    ["b.png", "image"],
    ["gif.webp", "image"],
  ])("Picture / GIF on a sticker that had %s switches back to it (%s) without a dialog", (file, source) => {
    const onImport = vi.fn();
    const onPatch = live(make("sticker", { source: "emoji", file }), onImport);
    segment("Picture / GIF");
    expect(onPatch).toHaveBeenLastCalledWith({ source });
    expect(onImport).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Replace…" })).toBeTruthy();
    expect(document.querySelector(".fx-picture-preview")!.getAttribute("src")).toBe(`asset://${file}`);
    segment("Emoji");
    expect(onPatch).toHaveBeenLastCalledWith({ source: "emoji" });
  });

  it("Picture / GIF without a file starts the import and changes nothing", () => {
    const onImport = vi.fn();
    const onPatch = live(make("sticker", { source: "emoji", file: "" }), onImport);
    segment("Picture / GIF");
    expect(onImport).toHaveBeenCalledOnce();
    expect(onPatch).not.toHaveBeenCalled();
  });

  it("a picture sticker without its file offers to choose one", () => {
    const onImport = vi.fn();
    live(make("sticker", { source: "image", file: "" }), onImport);
    expect(document.querySelector(".fx-picture-preview")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Choose picture or GIF…" }));
    expect(onImport).toHaveBeenCalledOnce();
  });

  it("opens on the set holding its emoji, marks it, and a tab shows another set", () => {
    const onPatch = live(make("sticker", { text: "🚀" }));
    expect(screen.getByRole("tab", { name: "Marks" }).className).toContain("active");
    expect(screen.getByRole("button", { name: "🚀" }).className).toContain("active");
    fireEvent.click(screen.getByRole("tab", { name: "Objects" }));
    expect(onPatch).not.toHaveBeenCalled();
    expect(screen.queryByRole("button", { name: "🚀" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "☕" }));
    expect(onPatch).toHaveBeenLastCalledWith({ text: "☕" });
    expect(screen.getByRole("button", { name: "☕" }).className).toContain("active");
    expect(screen.getByRole<HTMLInputElement>("textbox", { name: "Or type any emoji" }).value).toBe("☕");
  });
});

describe("head row", () => {
  function head(effect: Effect, editing: boolean) {
    const spies = { onEdit: vi.fn(), onPreview: vi.fn(), onRemove: vi.fn() };
    render(
      <EffectEditor
        effect={effect}
        editing={editing}
        onPatch={() => {}}
        onImportSticker={() => {}}
        mediaUrl={(f) => f}
        {...spies}
      />,
    );
    return spies;
  }

  it.each<[EffectKind, Partial<Effect>, boolean, string | null, boolean]>([
    ["callout", {}, false, "Draw region", true],
    ["callout", {}, true, "Done", false],
    ["focus", { follow: true }, false, "Place", true],
    ["loupe", { follow: false }, true, "Done", false],
    ["loupe", { follow: true }, false, null, true],
    ["vignette", {}, false, null, true],
  ])("%s %o editing %s: %s", (kind, fields, editing, label, turnsOn) => {
    const spies = head(make(kind, fields), editing);
    const buttons = [...document.querySelector(".fx-head")!.querySelectorAll("button")];
    expect(buttons.map((b) => b.textContent)).toEqual(label ? [label, "Play"] : ["Play"]);
    if (label) {
      fireEvent.click(buttons[0]!);
      expect(spies.onEdit).toHaveBeenCalledWith(turnsOn);
    }
    fireEvent.click(screen.getByRole("button", { name: "Play" }));
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect([spies.onPreview.mock.calls.length, spies.onRemove.mock.calls.length]).toEqual([1, 1]);
  });
});

describe("text fields", () => {
  it("keep a typed new line in the tooltip's body", () => {
    const onPatch = live(make("tooltip", { body: "One" }));
    const area = screen.getByRole<HTMLTextAreaElement>("textbox", { name: "Body, one line per row" });
    expect(area.rows).toBe(3);
    fireEvent.change(area, { target: { value: "One\n" } });
    fireEvent.change(area, { target: { value: "One\nTwo" } });
    expect(onPatch).toHaveBeenLastCalledWith({ body: "One\nTwo" });
    expect(area.value).toBe("One\nTwo");
  });
});
