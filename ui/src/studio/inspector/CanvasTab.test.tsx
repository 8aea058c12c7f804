// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultStyle, type FrameKey } from "../../model/style";
import { drawWindowFrame, frameInsets } from "../../render/drawers/frame";
import { defaultSiteAddress } from "../../model/site";
import { drawRecorded } from "../../testing/recordingContext";
import { openFakeEditor, type FakeEditor, type FakeEditorOptions } from "./fakeEditor";
import { ratioSide } from "./CustomRatio";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let ed: FakeEditor;
beforeEach(() => void vi.useFakeTimers());
afterEach(() => {
  cleanup();
  ed?.close();
  vi.useRealTimers();
});

async function canvasTab(style: Record<string, unknown> = {}, more: FakeEditorOptions = {}) {
  ed = await openFakeEditor({ project: { style: { ...defaultStyle(), ...style }, ...more.project }, ...more });
  ed.calls.length = 0;
  return ed;
}

const style = () => ed.state().style;
const background = () => within(screen.getByText("Background").closest(".insp-section") as HTMLElement);
const bgButton = (name: string) => background().getByRole("button", { name });
const pressed = (name: string) => bgButton(name).getAttribute("aria-pressed");
const customColour = () =>
  (
    screen.getByText("Custom", { selector: ".row-label" }).closest(".insp-row")!.querySelector(".cp-btn") as HTMLElement
  ).style.getPropertyValue("--cp-color");
const rowLabels = () => [...document.querySelectorAll(".row-label")].map((l) => l.textContent);
const flush = () => act(() => vi.advanceTimersByTimeAsync(0));

describe("the background", () => {
  it.each([
    [0, 0, 0.5, 0.3],
    [0.2, 0.4, 0.2, 0.4],
    [0.01, 0.02, 0.5, 0.02],
  ])("choosing Video with blur %s and dim %s gives %s and %s", async (bgBlur, bgDim, blur, dim) => {
    await canvasTab({ bgBlur, bgDim });
    fireEvent.click(bgButton("Video"));
    expect(style()).toMatchObject({ background: "video", bgBlur: blur, bgDim: dim });
    expect(pressed("This recording")).toBe("true");
    expect(rowLabels()).toEqual(expect.arrayContaining(["Zoom", "Blur", "Dim"]));
  });

  it("choosing Video keeps a background clip and its softening", async () => {
    await canvasTab({ background: "vid:rec.media-1.mp4", bgBlur: 0, bgDim: 0 });
    expect(pressed("Video")).toBe("true");
    fireEvent.click(bgButton("Video"));
    expect(style()).toMatchObject({ background: "vid:rec.media-1.mp4", bgBlur: 0, bgDim: 0 });
    expect(pressed("Your clip")).toBe("true");
    expect(screen.getByTitle("rec.media-1.mp4").textContent).toBe("rec.media-1.mp4");
  });

  it.each([
    ["flame", "Gradient"],
    ["#112233", "Solid"],
    ["img:C:\\pics\\desk.png", "Image"],
    ["video", "Video"],
    ["vid:clip.mp4", "Video"],
  ])("a project with %s opens on %s", async (background, mode) => {
    await canvasTab({ background });
    expect(pressed(mode)).toBe("true");
  });

  it("the mode changes only when picked, not with the background", async () => {
    await canvasTab({ background: "#112233" });
    fireEvent.click(bgButton("Gradient"));
    expect(style().background).toBe("#112233");
    ed.set((s) => ({ ...s, style: { ...s.style, background: "img:/a/b.png" } }));
    await flush();
    expect(pressed("Gradient")).toBe("true");
    fireEvent.click(bgButton("Midnight"));
    expect(style().background).toBe("midnight");
    expect(pressed("Midnight")).toBe("true");
  });

  it("a solid colour shows in the custom picker; any other background shows graphite there", async () => {
    await canvasTab({ background: "#ff375f" });
    expect(pressed("Pink")).toBe("true");
    expect(customColour()).toBe("#ff375f");
    fireEvent.click(bgButton("Gradient"));
    fireEvent.click(bgButton("Flame"));
    fireEvent.click(bgButton("Solid"));
    expect(customColour()).toBe("#1c1c1e");
  });

  it("a chosen picture names its file with the full path as title, with blur and dim", async () => {
    await canvasTab({ background: "flame" }, { picks: ["C:\\pics\\desk.png"] });
    fireEvent.click(bgButton("Image"));
    expect(rowLabels()).not.toContain("Dim");
    fireEvent.click(bgButton("Choose image…"));
    await flush();
    expect(ed.outsideCalls).toEqual(["open Choose a background image"]);
    expect(style().background).toBe("img:C:\\pics\\desk.png");
    expect(screen.getByTitle("C:\\pics\\desk.png").textContent).toBe("desk.png");
    expect(screen.getByRole("button", { name: "Change image…" })).toBeTruthy();
    expect(rowLabels()).toEqual(expect.arrayContaining(["Blur", "Dim"]));
  });

  it("Your clip imports a clip into the recordings folder", async () => {
    await canvasTab({ background: "video", bgBlur: 0, bgDim: 0 }, { picks: ["/home/me/loop.webm"] });
    fireEvent.click(bgButton("Your clip"));
    await flush();
    expect(ed.outsideCalls).toEqual(["open Choose a video clip for the background", "import /home/me/loop.webm"]);
    expect(style()).toMatchObject({ background: "vid:rec.media-1.webm", bgBlur: 0.35, bgDim: 0.3 });
  });
});

describe("the frame", () => {
  const tile = (label: string) => screen.getByRole("button", { name: label });

  it.each([
    [0.1, ["Plain", "Floating"]],
    [0.07, ["Plain"]],
  ])("with frame none and padding %s the active tiles are %j", async (padding, active) => {
    await canvasTab({ frame: "none", padding });
    const on = [...document.querySelectorAll(".frame-tiles .active")].map((t) => t.textContent);
    expect(on).toEqual(active);
  });

  it("a look's tone must match too; a click merges its patch", async () => {
    await canvasTab({ frame: "mac", frameTone: "dark" });
    expect(tile("Mac dark").getAttribute("aria-pressed")).toBe("true");
    expect(tile("Mac").getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(tile("Floating"));
    expect(style()).toMatchObject({ frame: "none", radius: 24, shadow: 1, padding: 0.1, frameTone: "dark" });
  });

  it.each([
    ["none", [], null],
    ["mac", ["Frame", "Tone", "Padding", "Corners", "Shadow"], "Window title (optional)"],
    ["browser", ["Frame", "Tone", "Padding", "Corners", "Shadow"], `Address bar text (${defaultSiteAddress})`],
    ["tabs", ["Frame", "Tone", "Tab icon", "Padding", "Corners", "Shadow"], `Address bar text (${defaultSiteAddress})`],
    ["windows", ["Frame", "Tone", "App mark", "Padding", "Corners", "Shadow"], "Window title (Pelko)"],
    ["terminal", ["Frame", "Tone", "Padding", "Corners", "Shadow"], "Window title (Terminal)"],
    ["strip", ["Frame", "Tone", "Dot", "Padding", "Corners", "Shadow"], "Caption under the recording"],
    ["mat", ["Frame", "Tone", "Margin", "Padding", "Corners", "Shadow"], "Caption under the recording"],
    ["gradient", ["Frame", "Colour", "Colour 2", "Thickness", "Padding", "Corners", "Shadow"], null],
    ["deck", ["Frame", "Spread", "Padding", "Corners", "Shadow"], null],
    ["ring", ["Frame", "Colour", "Gap", "Padding", "Corners", "Shadow"], null],
    ["offset", ["Frame", "Colour", "Offset", "Padding", "Corners", "Shadow"], null],
    ["laptop", [], null],
  ])("frame %s offers %j", async (frame, rows, placeholder) => {
    await canvasTab({ frame });
    const section = screen.getByText("Frame style").closest(".insp-section") as HTMLElement;
    const labels = [...section.querySelectorAll(".row-label")].map((l) => l.textContent);
    expect(labels).toEqual(rows.length ? rows : ["Frame", "Padding", "Corners", "Shadow"]);
    const title = within(section).queryByRole("textbox", { name: "Frame title" }) as HTMLInputElement | null;
    expect(title?.placeholder ?? null).toBe(placeholder);
  });

  // The texts a frame draws with that title, on a 1280 × 720 canvas.
  const drawnTexts = (frame: FrameKey, frameTitle: string) => {
    const s = { ...defaultStyle(), frame, frameTitle };
    const insets = frameInsets(s, 1280, 720);
    const F = { x: 100, y: 60, w: 1080, h: 600 };
    return drawRecorded((ctx) => drawWindowFrame(ctx, F, 12, insets, s, true, 720), 1280, 720)
      .filter((c) => c.name === "fillText")
      .map((c) => c.args[0]);
  };

  it.each(["browser", "tabs"] as const)(
    "the %s frame's placeholder names the address it draws when the title is empty",
    async (frame) => {
      await canvasTab({ frame });
      const field = screen.getByRole("textbox", { name: "Frame title" }) as HTMLInputElement;
      const named = /\((.+)\)$/.exec(field.placeholder)?.[1] ?? "";
      expect(drawnTexts(frame, "")).toEqual(drawnTexts(frame, named));
      expect(drawnTexts(frame, "")).not.toEqual(drawnTexts(frame, "example.com"));
    },
  );

  it("the colour rows offer the frame colours and each control sends its field", async () => {
    await canvasTab({ frame: "gradient" });
    const colour2 = screen.getByText("Colour 2", { selector: ".row-label" }).closest(".insp-row") as HTMLElement;
    expect([...colour2.querySelectorAll(".dot-swatch")].map((d) => d.getAttribute("aria-label"))).toEqual([
      "#0a84ff",
      "#bf5af2",
      "#ff375f",
      "#ff9f0a",
      "#30d158",
      "#64d2ff",
      "#ffffff",
      "#1d1d1f",
    ]);
    fireEvent.click(within(colour2).getByRole("button", { name: "#30d158" }));
    expect(style().frameColor2).toBe("#30d158");
    const padding = screen.getByText("Padding", { selector: ".row-label" }).closest(".insp-row")!.querySelector("input")!;
    expect([padding.min, padding.max, padding.step]).toEqual(["0", "0.22", "0.005"]);
    fireEvent.change(padding, { target: { value: "0.1" } });
    expect(style().padding).toBe(0.1);
  });
});

describe("the canvas", () => {
  it.each([
    ["", 1],
    ["0", 1],
    ["21", 21],
    ["99", 64],
    ["-3", 1],
    ["2.35", 2.35],
    ["abc", 1],
  ])("a side typed as %j stores %s", (typed, stored) => {
    expect(ratioSide(typed)).toBe(stored);
  });

  it("a custom side keeps what is typed while focused and stores each keystroke's number", async () => {
    await canvasTab({}, { project: { aspectKey: "custom", customAR: { w: 16, h: 9 } } });
    const w = screen.getByRole("textbox", { name: "Width" }) as HTMLInputElement;
    fireEvent.focus(w);
    const typed: [string, number][] = [];
    for (const text of ["", "2", "21"]) {
      fireEvent.change(w, { target: { value: text } });
      typed.push([w.value, ed.state().customAR.w]);
    }
    expect(typed).toEqual([
      ["", 1],
      ["2", 2],
      ["21", 21],
    ]);
    fireEvent.change(w, { target: { value: "0" } });
    fireEvent.blur(w);
    expect([w.value, ed.state().customAR.w]).toEqual(["1", 1]);
    const h = screen.getByRole("textbox", { name: "Height" }) as HTMLInputElement;
    fireEvent.focus(h);
    fireEvent.change(h, { target: { value: "99" } });
    expect(h.value).toBe("99");
    fireEvent.blur(h);
    expect([h.value, ed.state().customAR]).toEqual(["64", { w: 1, h: 64 }]);
  });

  it("Crop starts crop mode; with a crop set it reads ✓ and Reset removes it", async () => {
    await canvasTab();
    fireEvent.click(screen.getByRole("button", { name: "Crop" }));
    expect(ed.state()).toMatchObject({ cropMode: true, cropRect: { x: 0, y: 0, w: 1920, h: 1080 } });
    expect((screen.getByRole("button", { name: "Crop" }) as HTMLButtonElement).disabled).toBe(true);
    expect(ed.calls).toEqual(["stop"]);
    ed.set((s) => ({ ...s, cropMode: false, crop: { x: 10, y: 10, w: 600, h: 400 } }));
    fireEvent.click(screen.getByRole("button", { name: "Reset" }));
    expect(ed.state().crop).toBeNull();
    expect(screen.getByRole("button", { name: "Crop" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Reset" })).toBeNull();
  });

  it("the style preset buttons run the preset dialogs", async () => {
    await canvasTab();
    fireEvent.click(screen.getByRole("button", { name: "Export" }));
    fireEvent.click(screen.getByRole("button", { name: "Import" }));
    await flush();
    expect(ed.outsideCalls).toEqual(["save Export style preset", "open Import style preset"]);
  });
});
