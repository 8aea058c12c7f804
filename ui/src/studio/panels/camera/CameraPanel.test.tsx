// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { WebcamSegment } from "../../../model/elements/webcamSegment";
import { isGradeLook, webcamLooks } from "../../../model/webcamLooks";
import { defaultWebcamStyle, type WebcamStyle } from "../../../model/webcamStyle";
import { CameraPanel, type CameraPanelProps } from "./CameraPanel";

afterEach(cleanup);

const seg = (id: string, start: number, end: number, changes: Partial<WebcamSegment> = {}): WebcamSegment => ({
  id,
  start,
  end,
  style: defaultWebcamStyle(),
  transition: "cut",
  transitionDur: 0.45,
  outro: false,
  ...changes,
});

function setup(look: Partial<WebcamStyle> = {}, more: Partial<CameraPanelProps> = {}) {
  const segs = more.segs ?? [seg("a", 0, 20)];
  const activeSeg = more.activeSeg === undefined ? segs[0] : more.activeSeg;
  const props: CameraPanelProps = {
    enabled: true,
    onEnabled: vi.fn(),
    segs,
    activeId: activeSeg?.id ?? null,
    activeSeg,
    wc: { ...(activeSeg?.style ?? defaultWebcamStyle()), ...look },
    onPatch: vi.fn(),
    onPatchSeg: vi.fn(),
    onSplit: vi.fn(),
    onMerge: vi.fn(),
    onSelect: vi.fn(),
    onSeek: vi.fn(),
    fmtTime: (s) => `${s.toFixed(1)}s`,
    ...more,
  };
  render(<CameraPanel {...props} />);
  return props;
}

const sectionOf = (title: string) => screen.queryByText(title, { selector: ".acc-name" })?.closest(".acc") as HTMLElement | null;
const openSection = (title: string) => {
  const acc = sectionOf(title)!;
  if (!acc.classList.contains("open")) fireEvent.click(within(acc).getByText(title, { selector: ".acc-name" }));
  return sectionOf(title)!;
};
const row = (scope: HTMLElement, label: string) =>
  within(scope).getByText(label, { selector: ".row-label" }).closest(".insp-row") as HTMLElement;
const labels = (scope: HTMLElement) => [...scope.querySelectorAll(".row-label")].map((l) => l.textContent);
const slider = (r: HTMLElement) => r.querySelector("input[type=range]") as HTMLInputElement;

describe("camera panel look controls", () => {
  // section, label, look changes, [min, max, step], shown value, slider value → the one patch sent
  it.each([
    ["Layout", "Gap", { mode: "split", splitGap: 0.02 }, ["0", "0.06", "0.002"], "2.0", "0.036", { splitGap: 0.036 }],
    ["Layout", "Camera share", { mode: "split" }, ["0.2", "0.8", "0.01"], "40", "0.55", { splitRatio: 0.55 }],
    ["Layout", "Corners", { mode: "split" }, ["0", "3", "0.1"], "1.0×", "2", { paneCorner: 2 }],
    ["Layout", "Width ratio", {}, ["0.5", "2.2", "0.05"], "1.00×", "1.75", { aspect: 1.75 }],
    ["Layout", "Tilt", { rotate: -6 }, ["-25", "25", "1"], "-6°", "12", { rotate: 12 }],
    ["Framing", "Punch in", {}, ["1", "2.5", "0.05"], "1.00×", "1.5", { camZoom: 1.5 }],
    ["Grade", "Saturation", { saturation: 1.15 }, ["0", "2", "0.05"], "1.15", "0.5", { saturation: 0.5 }],
    ["Grade", "Contrast", {}, ["0.6", "1.4", "0.02"], "1.00", "1.2", { contrast: 1.2 }],
    ["Grade", "Hue", {}, ["-180", "180", "1"], "0°", "-40", { hue: -40 }],
  ] as const)("%s › %s", (title, label, look, range, shown, input, patch) => {
    const props = setup(look as Partial<WebcamStyle>);
    const r = row(openSection(title), label);
    expect([slider(r).min, slider(r).max, slider(r).step]).toEqual(range);
    expect(r.querySelector(".val")!.textContent).toBe(shown);
    fireEvent.change(slider(r), { target: { value: input } });
    expect(props.onPatch).toHaveBeenCalledTimes(1);
    expect(props.onPatch).toHaveBeenCalledWith(patch);
  });

  it.each([
    ["a bubble", {}, ["Position", "Size", "Width ratio", "Tilt"]],
    ["a split", { mode: "split" }, ["Camera share", "Gap", "Corners"]],
    ["a full frame", { mode: "full" }, []],
    ["an unknown mode, drawn as a bubble", { mode: 7 }, ["Position", "Size", "Width ratio", "Tilt"]],
  ] as const)("Layout for %s", (_name, look, want) => {
    setup(look as Partial<WebcamStyle>);
    expect(labels(sectionOf("Layout")!)).toEqual(want);
  });

  it.each([
    [
      "bubble",
      ["Looks", "Blocks", "Layout", "Shape", "Framing", "Frame", "Backdrop", "Screen behind", "Name tag", "Behaviour", "Grade"],
    ],
    ["split", ["Looks", "Blocks", "Layout", "Framing", "Frame", "Name tag", "Grade"]],
  ])("a %s look shows its sections", (mode, want) => {
    setup({ mode });
    expect([...document.querySelectorAll(".acc-name")].map((n) => n.textContent)).toEqual(want);
  });

  it.each([
    ["Shape", "Corner", { shape: "rounded" }, { shape: "circle" }],
    ["Frame", "Second color", { borderStyle: "gradient" }, { borderStyle: "glow" }],
    ["Frame", "Thickness", { border: true }, { border: false }],
    ["Frame", "Lift", { shadow: true }, { shadow: false }],
    ["Backdrop", "Spread", { backdrop: "plate" }, { backdrop: "none" }],
    ["Name tag", "Pill", { label: "Mira · host" }, { label: "" }],
  ] as const)("%s › %s shows only while its condition holds", (title, label, shown, hidden) => {
    setup(shown as Partial<WebcamStyle>);
    expect(labels(openSection(title))).toContain(label);
    cleanup();
    setup(hidden as Partial<WebcamStyle>);
    expect(labels(openSection(title))).not.toContain(label);
  });

  it("switches the camera, and shows nothing else while it is off", () => {
    const props = setup({}, { enabled: false });
    expect(document.querySelector(".acc")).toBeNull();
    fireEvent.click(screen.getByRole("switch"));
    expect(props.onEnabled).toHaveBeenCalledWith(true);
  });

  it("snaps the bubble to a cell, and marks no cell while it is placed by hand", () => {
    const props = setup({ position: "br", free: true, offsetX: 0.1 });
    const layout = sectionOf("Layout")!;
    expect(layout.querySelector(".cam-cell.active")).toBeNull();
    expect(within(layout).getByText("Placed by hand. Pick a corner to snap back.")).toBeTruthy();
    fireEvent.click(within(layout).getByLabelText("Top left"));
    expect(props.onPatch).toHaveBeenCalledWith({ position: "tl", free: false, offsetX: 0, offsetY: 0 });
    cleanup();
    setup({ position: "mc" });
    expect(document.querySelector(".cam-cell.active")!.getAttribute("data-cell")).toBe("mc");
    expect(screen.queryByText("Placed by hand. Pick a corner to snap back.")).toBeNull();
  });

  it("sets the layout mode, the tag text and the shape", () => {
    const props = setup();
    fireEvent.click(within(sectionOf("Layout")!).getByText("Split"));
    fireEvent.change(within(openSection("Name tag")).getByPlaceholderText("Name · role"), { target: { value: "Mira" } });
    fireEvent.click(within(openSection("Shape")).getByText("Hexagon"));
    expect(vi.mocked(props.onPatch).mock.calls).toEqual([[{ mode: "split" }], [{ label: "Mira" }], [{ shape: "hex" }]]);
  });

  it("counts a set tag and the bubble's behaviours", () => {
    setup({ label: "Mira", motion: "float", dodge: "none", hideOnZoom: true });
    expect(sectionOf("Name tag")!.querySelector(".acc-count")!.textContent).toBe("1");
    expect(sectionOf("Behaviour")!.querySelector(".acc-count")!.textContent).toBe("2");
  });
});

describe("looks", () => {
  const GRADE = ["grayscale", "brightness", "contrast", "saturation", "hue", "soften"];

  it.each(webcamLooks.map((l) => [l.label, l.key]))("%s sends its patch, with a grade only for grade looks", (label, key) => {
    const props = setup();
    fireEvent.click(within(sectionOf("Looks")!).getByText(label));
    const look = webcamLooks.find((l) => l.key === key)!;
    expect(props.onPatch).toHaveBeenCalledWith(look.patch);
    const sent = Object.keys(vi.mocked(props.onPatch).mock.calls[0][0]);
    const graded = sent.filter((f) => GRADE.includes(f));
    if (["mono", "warm", "clean"].includes(key)) expect(graded.length).toBeGreaterThan(0);
    else expect(graded).toEqual([]);
    expect(isGradeLook(look)).toBe(graded.length > 0);
  });

  it("a tile carries its hint as tooltip", () => {
    setup();
    const tile = within(sectionOf("Looks")!).getByText("Presenter").closest("button")!;
    expect(tile.getAttribute("data-tip")).toBe("Large bubble, the screen blurred and dimmed behind it.");
  });
});

describe("blocks", () => {
  it("with one block offers only the split: no chips, no block switch, no merge", () => {
    setup();
    const blocks = openSection("Blocks");
    expect(blocks.querySelector(".cam-chip")).toBeNull();
    expect(within(blocks).queryByText(/^Camera in block/)).toBeNull();
    expect(within(blocks).queryByText("Merge all")).toBeNull();
    expect(within(blocks).getByText("Split at playhead")).toBeTruthy();
    expect(blocks.querySelector(".acc-count")).toBeNull();
  });

  it("with several: numbered chips, the edited one active, a camera-off one dimmed", () => {
    const segs = [seg("a", 0, 4), seg("b", 4, 9.5), seg("c", 9.5, 20, { style: { ...defaultWebcamStyle(), enabled: false } })];
    const props = setup({}, { segs, activeSeg: segs[1] });
    const blocks = openSection("Blocks");
    const chips = [...blocks.querySelectorAll(".cam-chip")];
    expect(chips.map((c) => [c.textContent, c.className])).toEqual([
      ["1 · 0.0s", "cam-chip"],
      ["2 · 4.0s", "cam-chip active"],
      ["3 · 9.5s", "cam-chip off"],
    ]);
    expect(blocks.querySelector(".acc-count")!.textContent).toBe("3");
    fireEvent.click(chips[2]);
    expect(props.onSelect).toHaveBeenCalledWith("c");
    fireEvent.click(within(row(blocks, "Camera in block 2")).getByRole("switch"));
    expect(props.onPatch).toHaveBeenCalledWith({ enabled: false });
    fireEvent.click(within(blocks).getByText("Merge all"));
    fireEvent.click(within(blocks).getByText("Split at playhead"));
    expect([vi.mocked(props.onMerge).mock.calls.length, vi.mocked(props.onSplit).mock.calls.length]).toEqual([1, 1]);
  });

  it("a cut entrance has no duration, outro or previews; choosing fade patches the block", () => {
    const props = setup();
    const blocks = openSection("Blocks");
    expect(labels(blocks)).toEqual([]);
    expect(within(blocks).queryByText("Exit")).toBeNull();
    fireEvent.click(within(blocks).getByText("Fade"));
    expect(props.onPatchSeg).toHaveBeenCalledWith("a", { transition: "fade" });
    expect(props.onPatch).not.toHaveBeenCalled();
  });

  it("an animated entrance: duration in seconds with two decimals, outro, and both previews seek", () => {
    const segs = [seg("a", 0, 3), seg("b", 3, 12, { transition: "morph", transitionDur: 0.45, outro: true })];
    const props = setup({}, { segs, activeSeg: segs[1] });
    const blocks = openSection("Blocks");
    const dur = row(blocks, "Duration");
    expect([slider(dur).min, slider(dur).max, slider(dur).step]).toEqual(["0.1", "2.5", "0.05"]);
    expect(dur.querySelector(".val")!.textContent).toBe("0.45s");
    fireEvent.change(slider(dur), { target: { value: "1.2" } });
    fireEvent.click(within(row(blocks, "Animate out too")).getByRole("switch"));
    expect(vi.mocked(props.onPatchSeg).mock.calls).toEqual([
      ["b", { transitionDur: 1.2 }],
      ["b", { outro: false }],
    ]);
    fireEvent.click(within(blocks).getByText("Entrance", { selector: "button" }));
    fireEvent.click(within(blocks).getByText("Exit"));
    const [entrance, exit] = vi.mocked(props.onSeek).mock.calls.map((c) => c[0]);
    expect(entrance).toBeCloseTo(2.65, 9);
    expect(exit).toBeCloseTo(12 - 0.45 - 0.35, 9);
  });

  it("previews near the start seek to 0, never before it", () => {
    const segs = [seg("a", 0.1, 0.6, { transition: "fade", transitionDur: 0.45, outro: true })];
    const props = setup({}, { segs });
    const blocks = openSection("Blocks");
    fireEvent.click(within(blocks).getByText("Entrance", { selector: "button" }));
    fireEvent.click(within(blocks).getByText("Exit"));
    expect(vi.mocked(props.onSeek).mock.calls).toEqual([[0], [0]]);
  });

  it("without blocks offers the split alone", () => {
    setup({}, { segs: [], activeSeg: null });
    const blocks = openSection("Blocks");
    expect([...blocks.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["Split at playhead"]);
  });
});
