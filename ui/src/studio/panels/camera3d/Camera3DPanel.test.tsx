// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { normalizeCamera3DBlock, presetPoses, type Camera3DBlock } from "../../../model/elements/camera3d";
import { Camera3DPanel, type Camera3DPanelProps, type PoseEdit } from "./Camera3DPanel";

afterEach(cleanup);

const move = (id: string, changes: Record<string, unknown> = {}): Camera3DBlock =>
  normalizeCamera3DBlock({ id, start: 2, end: 6, preset: "tilt-in", ...changes })!;

function setup(more: Partial<Camera3DPanelProps> = {}) {
  const props: Camera3DPanelProps = {
    cams: [move("m1"), move("m2", { preset: "orbit" })],
    selected: "m1",
    poseEdit: null,
    onPoseEdit: vi.fn(),
    onAdd: vi.fn(),
    onPatch: vi.fn(),
    onRemove: vi.fn(),
    onPreview: vi.fn(),
    ...more,
  };
  const view = render(<Camera3DPanel {...props} />);
  return { props, view };
}

// A fake studio that applies every patch and pose choice, as the editor would.
function Studio({ onPatch }: { onPatch: (id: string, p: Partial<Camera3DBlock>) => void }) {
  const [cams, setCams] = useState([move("m1")]);
  const [poseEdit, setPoseEdit] = useState<PoseEdit>(null);
  return (
    <Camera3DPanel
      cams={cams}
      selected="m1"
      poseEdit={poseEdit}
      onPoseEdit={setPoseEdit}
      onAdd={() => undefined}
      onPatch={(id, p) => {
        onPatch(id, p);
        setCams((list) => list.map((c) => (c.id === id ? { ...c, ...p } : c)));
      }}
      onRemove={() => undefined}
      onPreview={() => undefined}
    />
  );
}

const tile = (label: string) =>
  within(document.querySelector(".preset-grid")! as HTMLElement)
    .getByText(label)
    .closest("button")!;
const row = (label: string) => screen.getByText(label, { selector: ".row-label" }).closest(".insp-row") as HTMLElement;
const slider = (r: HTMLElement) => r.querySelector("input[type=range]") as HTMLInputElement;
const labels = () => [...document.querySelectorAll(".row-label")].map((l) => l.textContent);
const active = () => [...document.querySelectorAll(".preset-grid .active")].map((b) => b.textContent);

describe("3D camera panel", () => {
  it("shows the twelve presets with their glyphs and hints, the selected move's active", () => {
    setup();
    const tiles = [...document.querySelectorAll(".preset-grid.three > button")];
    expect(tiles.map((t) => t.textContent)).toEqual([
      "Tilt in",
      "Swing ←",
      "Swing →",
      "Flip up",
      "Orbit",
      "Push in",
      "Pull out",
      "Hero",
      "Drift",
      "Isometric",
      "Spin",
      "Custom",
    ]);
    expect(tiles[7].querySelector(".cg.cg-hero-rise")).not.toBeNull();
    expect(tiles[8].getAttribute("data-tip")).toBe("Barely-there float; great under narration.");
    expect(active()).toEqual(["Tilt in"]);
  });

  it("a preset click sets the selected move's poses and float; Custom only names it", () => {
    const { props } = setup();
    fireEvent.click(tile("Spin"));
    fireEvent.click(tile("Custom"));
    expect(vi.mocked(props.onPatch).mock.calls).toEqual([
      ["m1", { preset: "spin", ...presetPoses("spin") }],
      ["m1", { preset: "custom" }],
    ]);
    expect(props.onAdd).not.toHaveBeenCalled();
  });

  it("without a selection a preset click adds a move; with no move at all a button adds a tilt-in", () => {
    const { props } = setup({ selected: null });
    expect(screen.queryByText("Add 3D move")).toBeNull();
    expect(active()).toEqual([]);
    fireEvent.click(tile("Drift"));
    expect(props.onAdd).toHaveBeenCalledWith("drift");
    cleanup();
    const empty = setup({ cams: [], selected: null });
    fireEvent.click(screen.getByText("Add 3D move"));
    expect(empty.props.onAdd).toHaveBeenCalledWith("tilt-in");
    expect(labels()).toEqual([]);
  });

  it("plays and removes the selected move", () => {
    const { props } = setup();
    fireEvent.click(screen.getByText("Play move"));
    fireEvent.click(screen.getByText("Remove 3D move"));
    expect(props.onPreview).toHaveBeenCalledWith("m1");
    expect(props.onRemove).toHaveBeenCalledWith("m1");
  });

  it("chooses which end to pose, and shows the pose fields only then", () => {
    const { props, view } = setup();
    expect(labels()).not.toContain("Tilt");
    fireEvent.click(screen.getByText("End pose"));
    fireEvent.click(screen.getByText("Start pose"));
    expect(vi.mocked(props.onPoseEdit).mock.calls).toEqual([["to"], ["from"]]);
    view.rerender(<Camera3DPanel {...props} poseEdit="from" />);
    expect(labels().slice(0, 6)).toEqual(["Tilt", "Turn", "Roll", "Scale", "Slide X", "Slide Y"]);
    fireEvent.click(screen.getByText("Off"));
    expect(props.onPoseEdit).toHaveBeenLastCalledWith(null);
  });

  it.each([
    ["from", "Tilt", ["-60", "60", "1"], "26°", "-12", { rx: -12 }],
    ["to", "Roll", ["-45", "45", "1"], "0°", "30", { rz: 30 }],
    ["from", "Scale", ["0.5", "1.6", "0.01"], "92", "1.2", { scale: 1.2 }],
    ["to", "Slide Y", ["-0.5", "0.5", "0.01"], "0", "0.25", { y: 0.25 }],
  ] as const)("%s pose › %s sets that pose and makes the move custom", (end, label, range, shown, input, change) => {
    const cam = move("m1");
    const { props } = setup({ cams: [cam], poseEdit: end });
    const r = row(label);
    expect([slider(r).min, slider(r).max, slider(r).step]).toEqual(range);
    expect(r.querySelector(".val")!.textContent).toBe(shown);
    fireEvent.change(slider(r), { target: { value: input } });
    expect(vi.mocked(props.onPatch).mock.calls).toEqual([["m1", { [end]: { ...cam[end], ...change }, preset: "custom" }]]);
  });

  it.each([
    ["to", "Copy to start", "from"],
    ["from", "Copy to end", "to"],
  ] as const)("editing %s offers %s", (end, text, other) => {
    const cam = move("m1");
    const { props } = setup({ cams: [cam], poseEdit: end });
    fireEvent.click(screen.getByText(text));
    expect(vi.mocked(props.onPatch).mock.calls).toEqual([["m1", { [other]: cam[end], preset: "custom" }]]);
  });

  it("posing by hand turns the Custom tile active", () => {
    const onPatch = vi.fn();
    render(<Studio onPatch={onPatch} />);
    expect(active()).toEqual(["Tilt in"]);
    fireEvent.click(screen.getByText("End pose"));
    fireEvent.change(slider(row("Turn")), { target: { value: "20" } });
    expect(active()).toEqual(["Custom"]);
    expect(onPatch.mock.calls[0][1].to.ry).toBe(20);
  });

  it.each([
    ["Float", ["0", "1", "0.05"], "25", "0.5", { float: 0.5 }],
    ["Ease in", ["0.1", "2", "0.05"], "0.6s", "1.25", { inDur: 1.25 }],
    ["Float speed", ["0.3", "3", "0.1"], "1.0×", "2", { floatSpeed: 2 }],
    ["Lighting", ["0", "1", "0.05"], "35", "0.8", { lighting: 0.8 }],
  ] as const)("%s", (label, range, shown, input, patch) => {
    const { props } = setup();
    const r = row(label);
    expect([slider(r).min, slider(r).max, slider(r).step]).toEqual(range);
    expect(r.querySelector(".val")!.textContent).toBe(shown);
    fireEvent.change(slider(r), { target: { value: input } });
    expect(vi.mocked(props.onPatch).mock.calls).toEqual([["m1", patch]]);
  });

  it("hides the float speed without a float, and sets the feel and full frame", () => {
    const { props } = setup({ cams: [move("m1", { float: 0 })] });
    expect(labels()).not.toContain("Float speed");
    const feel = within(row("Feel")).getByRole("button");
    expect(feel.textContent).toContain("Cinematic");
    fireEvent.click(feel);
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Cinematic",
      "Smooth",
      "Snappy",
      "Spring",
      "Linear",
    ]);
    fireEvent.click(screen.getByRole("option", { name: "Spring" }));
    fireEvent.click(within(row("Full frame")).getByRole("switch"));
    expect(vi.mocked(props.onPatch).mock.calls).toEqual([
      ["m1", { ease: "spring" }],
      ["m1", { fullFrame: true }],
    ]);
  });
});
