// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Effect, EffectKind } from "../../../model/elements/effect";
import { effectCatalogue, newEffect } from "../../../model/elements/effectCatalogue";
import { EffectsList, type EffectsListProps } from "./EffectsList";

afterEach(cleanup);

const fx = (kind: EffectKind, id: string, start: number): Effect => ({ ...newEffect(kind, start, 60, [], id), start });

function setup(over: Partial<EffectsListProps>) {
  const spies = {
    onToggle: vi.fn(),
    onAdd: vi.fn(),
    onSelect: vi.fn(),
    onPatch: vi.fn(),
    onRemove: vi.fn(),
    onEdit: vi.fn(),
    onPreview: vi.fn(),
    onImportSticker: vi.fn(),
  };
  const props: EffectsListProps = {
    fx: [],
    selected: null,
    open: {},
    editing: false,
    mediaUrl: (f) => f,
    fmtTime: (s) => `${s.toFixed(1)}s`,
    ...spies,
    ...over,
  };
  const view = render(<EffectsList {...props} />);
  return { spies, props, rerender: (more: Partial<EffectsListProps>) => view.rerender(<EffectsList {...props} {...more} />) };
}

const section = (title: string) => screen.getByText(title, { selector: ".acc-name" }).closest(".acc") as HTMLElement;
const openTitles = () => [...document.querySelectorAll(".acc.open .acc-name")].map((n) => n.textContent);

describe("EffectsList", () => {
  it("shows a closed section per kind in catalogue order, each with its glyph, hint and count", () => {
    setup({ fx: [fx("arrow", "a", 1), fx("arrow", "b", 2), fx("grain", "g", 0)] });
    expect([...document.querySelectorAll(".acc-name")].map((n) => n.textContent)).toEqual(effectCatalogue.map((r) => r.label));
    expect(openTitles()).toEqual([]);
    expect(section("Arrow").querySelector(".acc-count")!.textContent).toBe("2");
    expect(section("Film grain").querySelector(".acc-count")!.textContent).toBe("1");
    expect(section("Callout").querySelector(".acc-count")).toBeNull();
    expect(section("Callout").querySelector(".acc-head")!.getAttribute("data-tip")).toBe(effectCatalogue[0]!.hint);
    expect(section("Callout").querySelector(".acc-glyph svg")).not.toBeNull();
  });

  it("opens the selected effect's section unless the open map says otherwise", () => {
    const a = fx("arrow", "a", 1);
    const { rerender } = setup({ fx: [a], selected: a });
    expect(openTitles()).toEqual(["Arrow"]);
    rerender({ open: { arrow: false, tooltip: true } });
    expect(openTitles()).toEqual(["Tooltip"]);
    rerender({ selected: null, open: {} });
    expect(openTitles()).toEqual([]);
  });

  it("an empty kind opened shows the hint; its head and its + add one at the playhead", () => {
    const { spies, rerender } = setup({});
    fireEvent.click(section("Callout").querySelector(".acc-head")!);
    expect(spies.onAdd).toHaveBeenCalledWith("callout");
    expect(spies.onToggle).toHaveBeenCalledWith("callout");
    rerender({ open: { callout: true } });
    expect(within(section("Callout")).getByText("Press + to add one at the playhead.")).toBeTruthy();
    fireEvent.click(screen.getByTitle("Add tooltip"));
    expect(spies.onAdd).toHaveBeenLastCalledWith("tooltip");
    // The studio adds it and selects it: the section opens on its editor.
    const added = fx("tooltip", "t1", 3);
    rerender({ fx: [added], selected: added, open: { callout: true } });
    expect(openTitles()).toEqual(["Callout", "Tooltip"]);
    expect(within(section("Tooltip")).getByRole("button", { name: "Draw region" })).toBeTruthy();
  });

  it("one effect and no selection: an Edit button selects it", () => {
    const { spies } = setup({ fx: [fx("keys", "k", 4)], open: { keys: true } });
    expect(section("Keys").querySelector(".fx-chips")).toBeNull();
    fireEvent.click(within(section("Keys")).getByRole("button", { name: "Edit" }));
    expect(spies.onSelect).toHaveBeenCalledWith("k");
  });

  it("two callouts read 1 · and 2 · in start order whatever the list order, the selected one active", () => {
    const late = fx("callout", "late", 7.25);
    const early = fx("callout", "early", 1.5);
    const { spies, rerender } = setup({ fx: [late, fx("arrow", "x", 0), early], open: { callout: true } });
    const chips = () => [...section("Callout").querySelectorAll(".fx-chip")];
    expect(chips().map((c) => c.textContent)).toEqual(["1 · 1.5s", "2 · 7.3s"]);
    expect(section("Callout").querySelector(".fx-editor")).toBeNull();
    expect(within(section("Callout")).queryByText("Press + to add one at the playhead.")).toBeNull();
    fireEvent.click(chips()[1]!);
    expect(spies.onSelect).toHaveBeenCalledWith("late");
    rerender({ selected: late });
    expect(chips().map((c) => c.classList.contains("active"))).toEqual([false, true]);
    expect(section("Callout").querySelector(".fx-editor")).not.toBeNull();
  });

  it("the editor reports with the selected effect's id", () => {
    const s = fx("sticker", "s1", 2);
    const { spies } = setup({ fx: [s], selected: s });
    fireEvent.click(screen.getByRole("button", { name: "Bounce" }));
    expect(spies.onPatch).toHaveBeenCalledWith("s1", { motion: "bounce" });
    fireEvent.click(screen.getByRole("button", { name: "Picture / GIF" }));
    expect(spies.onImportSticker).toHaveBeenCalledWith("s1");
    fireEvent.click(screen.getByRole("button", { name: "Play" }));
    expect(spies.onPreview).toHaveBeenCalledWith("s1");
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect(spies.onRemove).toHaveBeenCalledWith("s1");
  });

  it("the region button follows the editing flag", () => {
    const c = fx("underline", "u", 2);
    const { spies, rerender } = setup({ fx: [c], selected: c });
    fireEvent.click(screen.getByRole("button", { name: "Draw region" }));
    expect(spies.onEdit).toHaveBeenLastCalledWith(true);
    rerender({ editing: true });
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(spies.onEdit).toHaveBeenLastCalledWith(false);
  });
});
