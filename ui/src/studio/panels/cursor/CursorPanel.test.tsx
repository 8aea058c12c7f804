// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { defaultStyle, type ProjectStyle } from "../../../model/style";
import { CursorPanel } from "./CursorPanel";

afterEach(cleanup);

function setup(changes: Partial<ProjectStyle> = {}) {
  const onPatch = vi.fn();
  const onPickCursorImage = vi.fn();
  const style = { ...defaultStyle(), ...changes };
  const view = render(<CursorPanel style={style} onPatch={onPatch} onPickCursorImage={onPickCursorImage} imgTick={0} />);
  const rerender = (next: Partial<ProjectStyle>) =>
    view.rerender(
      <CursorPanel style={{ ...style, ...next }} onPatch={onPatch} onPickCursorImage={onPickCursorImage} imgTick={0} />,
    );
  return { onPatch, onPickCursorImage, rerender };
}

const section = (title: string) => screen.getByText(title, { selector: ".acc-name" }).closest(".acc") as HTMLElement;
const openSection = (title: string) => {
  const acc = section(title);
  if (!acc.classList.contains("open")) fireEvent.click(within(acc).getByText(title, { selector: ".acc-name" }));
  return section(title);
};
const row = (scope: HTMLElement, label: string) =>
  within(scope).getByText(label, { selector: ".row-label" }).closest(".insp-row") as HTMLElement;
const slider = (r: HTMLElement) => r.querySelector("input[type=range]") as HTMLInputElement;
const activeDot = (r: HTMLElement) => r.querySelector(".dot-swatch.active")?.getAttribute("aria-label") ?? null;

describe("cursor panel controls", () => {
  // section, label, style changes, [min, max, step], shown value, slider value → the one patch sent
  it.each([
    ["Pointer", "Size", {}, ["0.6", "3", "0.1"], "1.6×", "2.5", { cursorScale: 2.5 }],
    [
      "Pointer",
      "Hotspot X",
      { cursorStyle: "custom", cursorImage: "/p.png" },
      ["0", "1", "0.01"],
      "8",
      "0.5",
      { cursorHotspotX: 0.5 },
    ],
    ["Motion", "Smoothing", {}, ["0", "1", "0.05"], "90", "0.3", { cursorSmoothing: 0.3 }],
    ["Motion", "After", {}, ["0.4", "6", "0.1"], "1.6s", "3", { cursorHideDelay: 3 }],
  ] as const)("%s › %s", (title, label, changes, range, shown, input, patch) => {
    const { onPatch } = setup(changes as Partial<ProjectStyle>);
    const r = row(openSection(title), label);
    const s = slider(r);
    expect([s.min, s.max, s.step]).toEqual(range);
    expect(r.querySelector(".val")!.textContent).toBe(shown);
    fireEvent.change(s, { target: { value: input } });
    expect(onPatch.mock.calls).toEqual([[patch]]);
  });

  it.each([
    ["the picture hotspot without a picture", { cursorStyle: "custom" }, "Hotspot X", false],
    ["the picture hotspot for another style", { cursorImage: "/p.png" }, "Hotspot Y", false],
    ["fill for a drawn style", { cursorStyle: "mac" }, "Fill", true],
    ["fill for the custom picture", { cursorStyle: "custom" }, "Fill", false],
    ["outline for the hidden pointer", { cursorStyle: "none" }, "Outline", false],
  ] as const)("shows %s: %s", (_name, changes, label, shown) => {
    setup(changes as Partial<ProjectStyle>);
    expect(within(section("Pointer")).queryByText(label, { selector: ".row-label" }) !== null).toBe(shown);
  });

  it("hides the delay while the pointer never hides, and switches hiding with one patch", () => {
    const { onPatch } = setup({ cursorAutoHide: false });
    const motion = openSection("Motion");
    expect(within(motion).queryByText("After")).toBeNull();
    fireEvent.click(within(row(motion, "Hide when still")).getByRole("switch"));
    expect(onPatch.mock.calls).toEqual([[{ cursorAutoHide: true }]]);
  });

  it("shows the Dark pointer's swatches at its own colours until one is picked", () => {
    const { onPatch, rerender } = setup({ cursorStyle: "arrow-dark" });
    const pointer = section("Pointer");
    expect([activeDot(row(pointer, "Fill")), activeDot(row(pointer, "Outline"))]).toEqual(["#111111", "#ffffff"]);
    expect(screen.queryByText("Default colours")).toBeNull();

    fireEvent.click(within(row(pointer, "Fill")).getByLabelText("#ffd640"));
    expect(onPatch.mock.calls).toEqual([[{ cursorFill: "#ffd640" }]]);
    rerender({ cursorStyle: "arrow-dark", cursorFill: "#ffd640" });
    expect([activeDot(row(pointer, "Fill")), activeDot(row(pointer, "Outline"))]).toEqual(["#ffd640", "#ffffff"]);

    fireEvent.click(screen.getByText("Default colours"));
    expect(onPatch.mock.calls[1]).toEqual([{ cursorFill: "", cursorOutline: "" }]);
  });

  it("shows other pointers' swatches at white on dark", () => {
    setup({ cursorStyle: "hand" });
    const pointer = section("Pointer");
    expect([activeDot(row(pointer, "Fill")), activeDot(row(pointer, "Outline"))]).toEqual(["#ffffff", "#141414"]);
  });

  it("sets the accent from its list", () => {
    const { onPatch } = setup();
    fireEvent.click(within(row(openSection("Effects"), "Accent")).getByLabelText("#34d399"));
    expect(onPatch.mock.calls).toEqual([[{ cursorColor: "#34d399" }]]);
  });
});

describe("cursor tiles", () => {
  it("marks the current style and sets another with one patch", () => {
    const { onPatch, onPickCursorImage } = setup({ cursorStyle: "mac" });
    const tiles = document.querySelectorAll(".cur-tile");
    expect([...tiles].map((t) => t.getAttribute("title"))).toEqual([
      "Arrow",
      "Dark",
      "Mac",
      "Solar",
      "Pointer",
      "Hand",
      "Custom",
      "Hidden",
    ]);
    expect(document.querySelector(".cur-tile.active")!.getAttribute("title")).toBe("Mac");
    fireEvent.click(screen.getByTitle("Hidden"));
    expect(onPatch.mock.calls).toEqual([[{ cursorStyle: "none" }]]);
    expect(onPickCursorImage).not.toHaveBeenCalled();
  });

  it("opens the picker for Custom without a picture, and picks Custom once one is set", () => {
    const first = setup();
    fireEvent.click(screen.getByTitle("Custom"));
    expect(first.onPickCursorImage).toHaveBeenCalledTimes(1);
    expect(first.onPatch).not.toHaveBeenCalled();
    cleanup();

    const second = setup({ cursorImage: "/me.png" });
    fireEvent.click(screen.getByTitle("Custom"));
    expect(second.onPatch.mock.calls).toEqual([[{ cursorStyle: "custom" }]]);
    expect(second.onPickCursorImage).not.toHaveBeenCalled();
  });

  it.each([
    [{}, "Choose image…"],
    [{ cursorImage: "/me.png" }, "Change image…"],
  ])("a custom pointer with %o offers %s", (changes, text) => {
    const { onPickCursorImage } = setup({ cursorStyle: "custom", ...changes });
    fireEvent.click(screen.getByText(text));
    expect(onPickCursorImage).toHaveBeenCalledTimes(1);
  });
});

describe("pointer effects", () => {
  const effectHead = (label: string) => section(label).querySelector(".acc-head") as HTMLElement;

  it("counts the effects switched on", () => {
    const fx = defaultStyle().cursorFx;
    setup({ cursorFx: { ...fx, comet: { ...fx.comet, on: true }, grow: { ...fx.grow, on: true } } });
    expect(section("Effects").querySelector(".acc-count")!.textContent).toBe("2");
    cleanup();
    setup();
    expect(section("Effects").querySelector(".acc-count")).toBeNull();
  });

  it("switches an effect on with + and off with ×, keeping the others", () => {
    const fx = defaultStyle().cursorFx;
    const { onPatch, rerender } = setup();
    expect(within(effectHead("Click ripple")).queryByTitle("Remove click ripple")).toBeNull();
    fireEvent.click(within(effectHead("Click ripple")).getByTitle("Add click ripple"));
    expect(onPatch.mock.calls).toEqual([[{ cursorFx: { ...fx, ripple: { ...fx.ripple, on: true } } }]]);

    rerender({ cursorFx: { ...fx, ripple: { ...fx.ripple, on: true } } });
    fireEvent.click(within(effectHead("Click ripple")).getByTitle("Remove click ripple"));
    expect(onPatch.mock.calls[1]).toEqual([{ cursorFx: { ...fx, ripple: { ...fx.ripple, on: false } } }]);
  });

  it("shows an effect's settings while on and asks for + once it is off again", () => {
    const fx = defaultStyle().cursorFx;
    const haloOn = { cursorFx: { ...fx, halo: { ...fx.halo, on: true } } };
    const { onPatch, rerender } = setup(haloOn);
    const halo = openSection("Halo");
    expect([...halo.querySelectorAll(".row-label")].map((l) => l.textContent)).toEqual(["Size", "Opacity", "Pulse"]);
    expect(row(halo, "Size").querySelector(".val")!.textContent).toBe("1.20×");
    fireEvent.click(within(row(halo, "Pulse")).getByRole("switch"));
    expect(onPatch.mock.calls).toEqual([[{ cursorFx: { ...fx, halo: { ...fx.halo, on: true, pulse: true } } }]]);

    rerender({ cursorFx: fx });
    expect(section("Halo").querySelector(".row-label")).toBeNull();
    expect(within(section("Halo")).getByText("Press + to switch it on.")).toBeTruthy();
  });

  it.each([
    ["Echo", "echo", "Copies", ["1", "8", "1"], "4", "7", { count: 7 }],
    ["Click burst", "burst", "Spread", ["0.2", "2", "0.05"], "1.00×", "1.5", { size: 1.5 }],
    ["Spotlight", "spotlight", "Radius", ["0.08", "0.8", "0.01"], "30", "0.5", { radius: 0.5 }],
  ] as const)("%s › %s", (title, key, label, range, shown, input, change) => {
    const fx = defaultStyle().cursorFx;
    const { onPatch } = setup({ cursorFx: { ...fx, [key]: { ...fx[key], on: true } } });
    const r = row(openSection(title), label);
    expect([slider(r).min, slider(r).max, slider(r).step]).toEqual(range);
    expect(r.querySelector(".val")!.textContent).toBe(shown);
    fireEvent.change(slider(r), { target: { value: input } });
    expect(onPatch.mock.calls).toEqual([[{ cursorFx: { ...fx, [key]: { ...fx[key], on: true, ...change } } }]]);
  });

  it("draws each effect's glyph in its head", () => {
    setup();
    expect(section("Comet").querySelector(".acc-glyph svg")).not.toBeNull();
  });
});
