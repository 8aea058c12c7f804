// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { FieldRows, options, type FieldRow } from "./fieldRows";

afterEach(cleanup);

interface Thing {
  level: unknown;
  on: unknown;
  kind: unknown;
  color: string;
}

const rows: readonly FieldRow<Thing>[] = [
  { kind: "slider", label: "Level", field: "level", min: 0.2, max: 2, step: 0.1, fmt: (v) => `${v}!` },
  { kind: "toggle", label: "On", field: "on" },
  { kind: "choice", field: "kind", options: options(["a", "A"], ["b", "B", "Bee"]), read: (t) => (t.kind === "b" ? "b" : "a") },
  { kind: "swatch", label: "Color", field: "color", colors: ["#ffffff", "#111111"], shown: (t) => t.color || "#111111" },
  { kind: "select", label: "Pick", field: "kind", options: options(["a", "Ay"], ["b", "Bee"]), when: (t) => t.on === true },
];

function setup(value: Thing) {
  const onPatch = vi.fn();
  render(<FieldRows rows={rows} value={value} onPatch={onPatch} />);
  return onPatch;
}

describe("FieldRows", () => {
  it("reads stored values as each control can show them", () => {
    setup({ level: "high", on: 1, kind: "zz", color: "" });
    const slider = document.querySelector("input[type=range]") as HTMLInputElement;
    // A stored value that is no number sits at the bottom of the range.
    expect([slider.value, document.querySelector(".val")!.textContent]).toEqual(["0.2", "0.2!"]);
    expect(screen.getByRole("switch").getAttribute("aria-checked")).toBe("true");
    expect(screen.getByText("A").getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByText("B").getAttribute("data-tip")).toBe("Bee");
    expect(document.querySelector(".dot-swatch.active")!.getAttribute("aria-label")).toBe("#111111");
    // Truthy is not true: the select row waits for its condition.
    expect(screen.queryByText("Pick")).toBeNull();
  });

  it("sends one patch of one field per change", () => {
    const onPatch = setup({ level: 1, on: true, kind: "a", color: "#ffffff" });
    fireEvent.change(document.querySelector("input[type=range]")!, { target: { value: "1.5" } });
    fireEvent.click(screen.getByRole("switch"));
    fireEvent.click(screen.getByText("B"));
    fireEvent.click(screen.getByLabelText("#111111"));
    fireEvent.click(screen.getByText("Ay"));
    fireEvent.click(screen.getByRole("option", { name: "Bee" }));
    expect(onPatch.mock.calls).toEqual([
      [{ level: 1.5 }],
      [{ on: false }],
      [{ kind: "b" }],
      [{ color: "#111111" }],
      [{ kind: "b" }],
    ]);
  });
});
