// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ColorPicker } from "./ColorPicker";

const RECENT = "pelko.colors.recent";

beforeEach(() => localStorage.clear());
afterEach(cleanup);

function Fixture({ initial, onChange }: { initial: string; onChange: (c: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <ColorPicker
      value={value}
      onChange={(c) => {
        onChange(c);
        setValue(c);
      }}
    />
  );
}

async function openPicker(initial = "#123456") {
  const onChange = vi.fn();
  const user = userEvent.setup();
  render(<Fixture initial={initial} onChange={onChange} />);
  await user.click(screen.getByTitle("Pick a colour"));
  const field = screen.getByLabelText("Hex colour") as HTMLInputElement;
  return { user, onChange, field };
}

const dialog = () => screen.queryByRole("dialog", { name: "Colour" });
const preset = (color: string) => within(document.querySelector(".cp-chips") as HTMLElement).getByLabelText(color);

describe("ColorPicker hex field", () => {
  it.each([
    ["F0A", "#ff00aa"],
    ["00ff7F", "#00ff7f"],
  ])("typing %j and Enter sets %s", async (typed, color) => {
    const { user, onChange, field } = await openPicker();
    await user.clear(field);
    await user.type(field, typed + "{Enter}");
    expect(onChange).toHaveBeenLastCalledWith(color);
    expect(field.value).toBe(color.slice(1).toUpperCase());
  });

  it("restores the previous value for five digits", async () => {
    const { user, onChange, field } = await openPicker();
    await user.clear(field);
    await user.type(field, "12345{Enter}");
    expect(onChange).not.toHaveBeenCalled();
    expect(field.value).toBe("123456");
  });

  it("applies when the field loses focus", async () => {
    const { user, onChange, field } = await openPicker();
    await user.clear(field);
    await user.type(field, "abc");
    await user.click(screen.getByRole("dialog"));
    expect(onChange).toHaveBeenLastCalledWith("#aabbcc");
  });

  it("accepts a pasted colour with its hash sign", async () => {
    const { user, onChange, field } = await openPicker();
    await user.click(field);
    await user.paste("#ff00aa");
    expect(field.value).toBe("FF00AA");
    await user.keyboard("{Enter}");
    expect(onChange).toHaveBeenLastCalledWith("#ff00aa");
  });

  it("keeps its key presses from the page's shortcuts", async () => {
    const shortcut = vi.fn();
    document.addEventListener("keydown", shortcut);
    try {
      const { user, field } = await openPicker();
      await user.type(field, "{Backspace}a");
      expect(shortcut).not.toHaveBeenCalled();
    } finally {
      document.removeEventListener("keydown", shortcut);
    }
  });

  it("Escape in the field closes the panel and drops what was typed", async () => {
    const { user, onChange, field } = await openPicker();
    await user.clear(field);
    await user.type(field, "ff0000{Escape}");
    expect(dialog()).toBeNull();
    expect(onChange).not.toHaveBeenCalled();
    expect(JSON.parse(localStorage.getItem(RECENT)!)).toEqual(["#123456"]);
  });
});

describe("ColorPicker panel", () => {
  it("a chip chooses its colour and is ringed", async () => {
    const { user, onChange } = await openPicker();
    await user.click(preset("#30d158"));
    expect(onChange).toHaveBeenLastCalledWith("#30d158");
    expect(preset("#30d158").classList.contains("active")).toBe(true);
  });

  it.each([
    ["Escape", (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
    ["a press outside", async () => fireEvent.pointerDown(document.body)],
    ["the button again", (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByTitle("Pick a colour"))],
  ])("closing by %s adds the shown colour to the recent colours", async (_name, close) => {
    localStorage.setItem(RECENT, JSON.stringify(["#111111", "#30d158"]));
    const { user } = await openPicker();
    await user.click(preset("#30d158"));
    await close(user);
    expect(dialog()).toBeNull();
    expect(JSON.parse(localStorage.getItem(RECENT)!)).toEqual(["#30d158", "#111111"]);
  });

  it("shows the recent colours as a second row", async () => {
    localStorage.setItem(RECENT, JSON.stringify(["#111111", "red", "#222222"]));
    await openPicker();
    const rows = document.querySelectorAll(".cp-chips");
    expect(rows).toHaveLength(2);
    expect([...rows[1].children].map((c) => c.getAttribute("aria-label"))).toEqual(["#111111", "#222222"]);
  });

  it("shows a value that is not a colour as white", async () => {
    const { field } = await openPicker("tomato");
    expect(field.value).toBe("FFFFFF");
  });

  it("follows a value changed from outside while open", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    const { rerender } = render(<ColorPicker value="#123456" onChange={onChange} />);
    await user.click(screen.getByTitle("Pick a colour"));
    rerender(<ColorPicker value="#0A84FF" onChange={onChange} />);
    expect((screen.getByLabelText("Hex colour") as HTMLInputElement).value).toBe("0A84FF");
    expect(onChange).not.toHaveBeenCalled();
  });
});
