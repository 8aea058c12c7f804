// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RangeSlider, sliderFill } from "./RangeSlider";
import { SliderRow, SwatchRow, ToggleRow } from "./rows";
import { SegmentedControl } from "./SegmentedControl";

afterEach(cleanup);

describe("RangeSlider", () => {
  it.each([
    [0.5, 0, 1, "50.00%"],
    [1, 0, 3, "33.33%"],
    [-2, 0, 1, "0.00%"],
    [9, 0, 1, "100.00%"],
    [5, 5, 5, "0%"],
    [5, 10, 0, "0%"],
  ])("value %d in [%d, %d] fills %s of the track", (value, min, max, fill) => {
    expect(sliderFill(value, min, max)).toBe(fill);
  });

  it("keeps the caller's class and style beside its own", () => {
    render(<RangeSlider value={0.25} className="wide" style={{ width: 90 }} aria-label="Level" onChange={() => undefined} />);
    const input = screen.getByLabelText("Level") as HTMLInputElement;
    expect(input.className).toBe("sld wide");
    expect(input.style.width).toBe("90px");
    expect(input.style.getPropertyValue("--fill")).toBe("25.00%");
    expect([input.min, input.max]).toEqual(["0", "1"]);
  });
});

describe("inspector rows", () => {
  it.each([
    [undefined, 3.6, "4"],
    [(v: number) => `${v * 10}!`, 3, "30!"],
  ])("SliderRow shows %s of %d as %j and reports numbers", (fmt, value, shown) => {
    const onChange = vi.fn();
    render(<SliderRow label="Size" min={0} max={10} step={0.5} value={value} fmt={fmt} onChange={onChange} />);
    expect(document.querySelector(".val")!.textContent).toBe(shown);
    const input = screen.getByRole("slider");
    expect(input.style.width).toBe("110px");
    fireEvent.change(input, { target: { value: "7.5" } });
    expect(onChange).toHaveBeenCalledWith(7.5);
  });

  it.each([true, false])("ToggleRow that is on=%s asks for the opposite", async (on) => {
    const onChange = vi.fn();
    render(<ToggleRow label="Shadow" hint="Soft shadow" on={on} onChange={onChange} />);
    const toggle = screen.getByRole("switch");
    expect(toggle.getAttribute("aria-checked")).toBe(String(on));
    expect(toggle.classList.contains("on")).toBe(on);
    await userEvent.click(toggle);
    expect(onChange).toHaveBeenCalledWith(!on);
    expect(screen.getByRole("img", { name: "Soft shadow" }).closest(".row-label")).not.toBeNull();
  });

  it.each([
    ["#FF375F", "#ff375f", "FF375F"],
    ["tomato", null, "FFFFFF"],
    // A hand-edited project may hold anything where a colour belongs.
    [7, null, "FFFFFF"],
    [null, null, "FFFFFF"],
    [undefined, null, "FFFFFF"],
    [["#0a84ff"], null, "FFFFFF"],
    [{ r: 10, g: 132, b: 255 }, null, "FFFFFF"],
  ])("SwatchRow with value %j marks %s and gives its picker %s", async (value, active, pickerShows) => {
    const onChange = vi.fn();
    render(<SwatchRow label="Colour" value={value} onChange={onChange} colors={["#0a84ff", "#ff375f"]} />);
    const activeDots = [...document.querySelectorAll(".dot-swatch.active")].map((d) => d.getAttribute("aria-label"));
    expect(activeDots).toEqual(active ? [active] : []);
    await userEvent.click(screen.getByLabelText("#0a84ff"));
    expect(onChange).toHaveBeenCalledWith("#0a84ff");
    await userEvent.click(screen.getByTitle("Pick a colour"));
    expect((screen.getByLabelText("Hex colour") as HTMLInputElement).value).toBe(pickerShows);
  });
});

describe("SegmentedControl", () => {
  it("marks the current key and reports the clicked one, with hints as tooltips", async () => {
    const onChange = vi.fn();
    render(
      <SegmentedControl
        small
        value="b"
        onChange={onChange}
        options={[
          { key: "a", label: "Alpha", hint: "First" },
          { key: "b", label: "Beta" },
        ]}
      />,
    );
    expect(document.querySelector(".seg-buttons")!.className).toBe("seg-buttons small");
    const alpha = screen.getByText("Alpha");
    expect(alpha.className).toBe("tip");
    expect(alpha.getAttribute("data-tip")).toBe("First");
    expect(screen.getByText("Beta").className).toBe("active");
    await userEvent.click(alpha);
    expect(onChange).toHaveBeenCalledWith("a");
  });
});
