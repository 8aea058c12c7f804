// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SelectBox, type SelectChange } from "./SelectBox";

afterEach(cleanup);

function Fixture({ onChange, initial = "b" }: { onChange: (e: SelectChange) => void; initial?: string }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <SelectBox
        value={value}
        title="Sort"
        onChange={(e) => {
          onChange(e);
          setValue(e.target.value);
        }}
      >
        <option value="a">Alpha</option>
        <option value="b">Beta</option>
        <option value="c" disabled>
          Gamma
        </option>
        <option value={4} />
      </SelectBox>
      <button type="button">elsewhere</button>
    </>
  );
}

function setup(initial?: string) {
  const onChange = vi.fn();
  const user = userEvent.setup();
  render(<Fixture onChange={onChange} initial={initial} />);
  const button = screen.getByTitle("Sort");
  return { user, onChange, button };
}

const listbox = () => screen.queryByRole("listbox");
const activeLabel = () => document.querySelector(".sel-opt.active")?.textContent;

describe("SelectBox keyboard", () => {
  it.each(["{Enter}", " ", "{ArrowDown}"])("%j opens the list on the current option", async (key) => {
    const { user, button } = setup();
    button.focus();
    await user.keyboard(key);
    expect(listbox()).not.toBeNull();
    expect(activeLabel()).toBe("Beta");
    expect(button.getAttribute("aria-expanded")).toBe("true");
  });

  it("moves within the list and stops at its ends", async () => {
    const { user, button } = setup();
    button.focus();
    await user.keyboard("{ArrowDown}");
    const steps: [string, string][] = [
      ["{ArrowUp}", "Alpha"],
      ["{ArrowUp}", "Alpha"],
      ["{ArrowDown}", "Beta"],
      ["{End}", "4"],
      ["{ArrowDown}", "4"],
      ["{Home}", "Alpha"],
    ];
    for (const [key, label] of steps) {
      await user.keyboard(key);
      expect(activeLabel(), key).toBe(label);
    }
  });

  it.each(["{Enter}", " "])("%j chooses the active option, closes and keeps focus", async (key) => {
    const { user, onChange, button } = setup();
    button.focus();
    await user.keyboard("{ArrowDown}{ArrowUp}");
    await user.keyboard(key);
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange.mock.calls[0][0].target.value).toBe("a");
    expect(listbox()).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(button.textContent).toBe("Alpha");
  });

  it("passes a numeric option value on as text", async () => {
    const { user, onChange, button } = setup();
    button.focus();
    await user.keyboard("{ArrowDown}{End}{Enter}");
    expect(onChange.mock.calls[0][0].target.value).toBe("4");
    expect(button.textContent).toBe("4");
  });

  it("refuses to choose a disabled option", async () => {
    const { user, onChange, button } = setup();
    button.focus();
    await user.keyboard("{ArrowDown}{ArrowDown}");
    expect(activeLabel()).toBe("Gamma");
    await user.keyboard("{Enter}");
    expect(onChange).not.toHaveBeenCalled();
    expect(listbox()).not.toBeNull();
  });

  it("closes on Escape without choosing", async () => {
    const { user, onChange, button } = setup();
    button.focus();
    await user.keyboard("{ArrowDown}{ArrowUp}{Escape}");
    expect(listbox()).toBeNull();
    expect(onChange).not.toHaveBeenCalled();
    expect(button.textContent).toBe("Beta");
  });

  it("reopens on the current option, not where the last visit left off", async () => {
    const { user, button } = setup();
    button.focus();
    await user.keyboard("{ArrowDown}{Home}{Escape}{ArrowDown}");
    expect(activeLabel()).toBe("Beta");
  });
});

describe("SelectBox pointer", () => {
  it("toggles on clicks of the button and follows the hover", async () => {
    const { user, onChange, button } = setup();
    await user.click(button);
    expect(listbox()).not.toBeNull();
    await user.hover(screen.getByText("Alpha"));
    expect(activeLabel()).toBe("Alpha");
    await user.click(button);
    expect(listbox()).toBeNull();
    expect(onChange).not.toHaveBeenCalled();
  });

  it("chooses a clicked option and ignores a disabled one", async () => {
    const { user, onChange, button } = setup();
    await user.click(button);
    await user.click(screen.getByText("Gamma"));
    expect(onChange).not.toHaveBeenCalled();
    await user.click(screen.getByText("Alpha"));
    expect(onChange.mock.calls[0][0].target.value).toBe("a");
    expect(listbox()).toBeNull();
  });

  it.each([
    ["a press outside", () => fireEvent.pointerDown(screen.getByText("elsewhere"))],
    ["a window resize", () => fireEvent(window, new Event("resize"))],
    ["the window losing focus", () => fireEvent(window, new Event("blur"))],
  ])("closes on %s", async (_name, act) => {
    const { user, button } = setup();
    await user.click(button);
    act();
    expect(listbox()).toBeNull();
  });

  it("shows no label and opens on the first option when the value matches none", async () => {
    const { user, button } = setup("zzz");
    expect(button.textContent).toBe("");
    button.focus();
    await user.keyboard("{Enter}");
    expect(activeLabel()).toBe("Alpha");
  });
});
