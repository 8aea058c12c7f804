// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { normalizePopOut, type PopOut } from "../../../model/elements/popOut";
import { PopOutPanel, type PopOutPanelProps } from "./PopOutPanel";

afterEach(cleanup);

const pop = (id: string, changes: Partial<PopOut> = {}): PopOut => ({ ...normalizePopOut({ id })!, ...changes });

function setup(more: Partial<PopOutPanelProps> = {}) {
  const props: PopOutPanelProps = {
    pops: [pop("p1"), pop("p2", { border: 0 })],
    selected: "p1",
    editing: false,
    onAdd: vi.fn(),
    onPatch: vi.fn(),
    onRemove: vi.fn(),
    onEdit: vi.fn(),
    embedded: true,
    ...more,
  };
  const view = render(<PopOutPanel {...props} />);
  return { props, view };
}

const row = (label: string) => screen.getByText(label, { selector: ".row-label" }).closest(".insp-row") as HTMLElement;
const slider = (r: HTMLElement) => r.querySelector("input[type=range]") as HTMLInputElement;
const labels = () => [...document.querySelectorAll(".row-label")].map((l) => l.textContent);

describe("pop-out panel", () => {
  it.each([
    ["Zoom", ["1", "3.5", "0.05"], "1.8×", "2.5", { scale: 2.5 }],
    ["Darken", ["0", "0.95", "0.05"], "55", "0.9", { dim: 0.9 }],
    ["Corners", ["0", "1", "0.05"], "12", "0.3", { radius: 0.3 }],
    ["Lift time", ["0.15", "1.5", "0.05"], "0.6s", "1", { transition: 1 }],
  ] as const)("%s", (label, range, shown, input, patch) => {
    const { props } = setup();
    const r = row(label);
    expect([slider(r).min, slider(r).max, slider(r).step]).toEqual(range);
    expect(r.querySelector(".val")!.textContent).toBe(shown);
    fireEvent.change(slider(r), { target: { value: input } });
    expect(vi.mocked(props.onPatch).mock.calls).toEqual([["p1", patch]]);
  });

  it("offers the outline colour only with an outline", () => {
    setup();
    expect(labels()).toEqual([
      "Zoom",
      "Darken",
      "Blur",
      "Corners",
      "Shadow",
      "Outline",
      "Outline color",
      "Lift time",
      "Keep original",
    ]);
    cleanup();
    setup({ selected: "p2" });
    expect(labels()).not.toContain("Outline color");
  });

  it("sets the ease, keeps the source and removes the selected one", () => {
    const { props } = setup();
    fireEvent.click(screen.getByText("Snappy"));
    fireEvent.click(within(row("Keep original")).getByRole("switch"));
    fireEvent.click(within(row("Outline color")).getByLabelText("#de5527"));
    fireEvent.click(screen.getByText("Remove pop-out"));
    expect(vi.mocked(props.onPatch).mock.calls).toEqual([
      ["p1", { ease: "snappy" }],
      ["p1", { keepSource: false }],
      ["p1", { borderColor: "#de5527" }],
    ]);
    expect(props.onRemove).toHaveBeenCalledWith("p1");
  });

  it("draws the region, and ends drawing from the primary button", () => {
    const { props, view } = setup();
    fireEvent.click(screen.getByText("Draw region"));
    expect(props.onEdit).toHaveBeenLastCalledWith(true);
    view.rerender(<PopOutPanel {...props} editing />);
    const done = screen.getByText("Done drawing region");
    expect(done.className).toContain("btn-primary");
    fireEvent.click(done);
    expect(props.onEdit).toHaveBeenLastCalledWith(false);
  });

  it.each([
    ["pop-outs but none selected", { selected: null }, "Select a pop-out on the timeline."],
    ["a selection no longer in the list", { selected: "gone" }, "Select a pop-out on the timeline."],
    ["no pop-outs, embedded", { pops: [], selected: null }, "Press + to add one at the playhead."],
  ])("with %s it says what to do", (_name, more, text) => {
    setup(more);
    expect(screen.getByText(text)).toBeTruthy();
    expect(document.querySelector(".insp-row")).toBeNull();
  });

  it("standing alone names itself and adds at the playhead", () => {
    const { props } = setup({ pops: [], selected: null, embedded: false });
    expect(screen.getByText("Pop-out").getAttribute("class")).toBe("label label-row");
    expect(screen.queryByText("Press + to add one at the playhead.")).toBeNull();
    fireEvent.click(screen.getByText("Pop-out at playhead"));
    expect(props.onAdd).toHaveBeenCalledTimes(1);
  });
});
