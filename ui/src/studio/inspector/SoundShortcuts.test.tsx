// @vitest-environment jsdom
import { cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AudioKind } from "../../media/audio";
import { openFakeEditor, type FakeEditor } from "./fakeEditor";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let ed: FakeEditor;
beforeEach(() => void vi.useFakeTimers());
afterEach(() => {
  cleanup();
  ed?.close();
  vi.useRealTimers();
});

const labelsIn = (el: Element) => [...el.querySelectorAll(".row-label")].map((l) => l.textContent);
const rowOf = (label: string, scope: HTMLElement = document.body) =>
  within(scope).getByText(label, { selector: ".row-label" }).closest(".insp-row") as HTMLElement;

describe("the sound tab", () => {
  async function soundTab(layers: AudioKind[]) {
    ed = await openFakeEditor({ layers });
    ed.set((s) => ({ ...s, tab: "audio" }));
  }

  it("says so when the take has no audio", async () => {
    await soundTab([]);
    expect(screen.getByText("No audio on this take.")).toBeTruthy();
    expect(document.querySelector(".audio-layer")).toBeNull();
  });

  it("gives the microphone its gate and normalize, the system sound only its volume", async () => {
    await soundTab(["mic", "system"]);
    const blocks = [...document.querySelectorAll(".audio-layer")];
    expect(blocks.map(labelsIn)).toEqual([
      ["Microphone", "Volume", "Noise gate", "Normalize"],
      ["System audio", "Volume"],
    ]);
  });

  it("shows the levels only while a layer is on, and each control patches its layer", async () => {
    await soundTab(["mic", "system"]);
    const [mic, system] = [...document.querySelectorAll(".audio-layer")] as HTMLElement[];
    fireEvent.click(rowOf("System audio", system).querySelector("button")!);
    expect(labelsIn(system)).toEqual(["System audio"]);
    expect(ed.state().layers.map((l) => [l.kind, l.enabled])).toEqual([
      ["mic", true],
      ["system", false],
    ]);
    const volume = rowOf("Volume", mic).querySelector("input")!;
    expect([volume.min, volume.max, volume.step]).toEqual(["0", "1.5", "0.05"]);
    expect(rowOf("Volume", mic).querySelector(".val")!.textContent).toBe("100");
    fireEvent.change(volume, { target: { value: "1.25" } });
    fireEvent.change(rowOf("Noise gate", mic).querySelector("input")!, { target: { value: "0.4" } });
    fireEvent.click(rowOf("Normalize", mic).querySelector("button")!);
    expect(ed.state().layers[0]).toMatchObject({ kind: "mic", volume: 1.25, gate: 0.4, normalize: true });
    expect(ed.state().layers[1]).toMatchObject({ volume: 1, gate: 0, normalize: false });
  });
});

describe("the shortcuts tab", () => {
  async function keysTab(keys: unknown[], keystrokes: Record<string, unknown> = {}) {
    ed = await openFakeEditor({ keys, project: { style: { keystrokes } } });
    ed.set((s) => ({ ...s, tab: "keys" }));
  }

  it("still offers its settings when the take has no keystrokes", async () => {
    await keysTab([], { enabled: true });
    expect(screen.getByText("No keystrokes in this take.")).toBeTruthy();
    expect(labelsIn(document.body)).toEqual(["Show shortcuts", "Nudge X", "Nudge Y", "Size", "Hold", "Opacity"]);
  });

  it("shows only its switch until it is on", async () => {
    await keysTab([{ t: 500, mods: 1, key: "S" }]);
    expect(screen.queryByText("No keystrokes in this take.")).toBeNull();
    expect(labelsIn(document.body)).toEqual(["Show shortcuts"]);
    fireEvent.click(rowOf("Show shortcuts").querySelector("button")!);
    expect(ed.state().style.keystrokes.enabled).toBe(true);
    expect(screen.getByText("Placement")).toBeTruthy();
  });

  it("offers the text styles unless only shortcuts show, each choice in its place", async () => {
    await keysTab([], { enabled: true, mode: "control", theme: "light" });
    expect(screen.queryByRole("button", { name: /Keycaps/ })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Typing" }));
    fireEvent.click(screen.getByRole("button", { name: "Typewriter" }));
    fireEvent.click(screen.getByRole("button", { name: "Outline" }));
    fireEvent.click(screen.getByRole("button", { name: "Top right" }));
    expect(ed.state().style.keystrokes).toMatchObject({
      mode: "text",
      textStyle: "typewriter",
      theme: "outline",
      position: "tr",
    });
    expect(screen.getByRole("button", { name: "Top right" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("button", { name: "Keycaps" }).getAttribute("aria-pressed")).toBe("false");
  });
});
