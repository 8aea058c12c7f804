// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PROMPTER_STORAGE_KEY } from "./settings";
import { TeleprompterView } from "./TeleprompterView";

beforeEach(() => {
  vi.useFakeTimers({
    toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "performance", "Date"],
  });
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function mount(stored?: unknown) {
  if (stored !== undefined) localStorage.setItem(PROMPTER_STORAGE_KEY, JSON.stringify(stored));
  const exclude = vi.fn(async () => undefined);
  const closeWindow = vi.fn(async () => undefined);
  render(<TeleprompterView storage={localStorage} exclude={exclude} closeWindow={closeWindow} />);
  return { exclude, closeWindow };
}

const saved = () => JSON.parse(localStorage.getItem(PROMPTER_STORAGE_KEY) ?? "null");
const button = (tip: string) => screen.getByRole("button", { name: tip });
const isPlaying = () => screen.queryByRole("button", { name: "Pause (Space)" }) !== null;
const progress = () => parseFloat(screen.getByTestId("prompter-progress").style.width);
const press = (key: string, target: Element | Window = window) => fireEvent.keyDown(target, { key });

// 1000 px of script in a 200 px window: 800 px to scroll.
function giveScriptHeight() {
  const script = screen.getByTestId("prompter-script");
  Object.defineProperty(script, "scrollHeight", { configurable: true, value: 1000 });
  Object.defineProperty(script, "clientHeight", { configurable: true, value: 200 });
}

describe("TeleprompterView", () => {
  it("excludes itself at mount and again 300 ms later, ignoring failures", () => {
    const { exclude } = mount();
    exclude.mockRejectedValue("not ready");
    expect(exclude).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(299));
    expect(exclude).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(1));
    expect(exclude).toHaveBeenCalledTimes(2);
    act(() => vi.advanceTimersByTime(5000));
    expect(exclude).toHaveBeenCalledTimes(2);
  });

  it("scrolls at the set speed, stops at the end, and Home goes back to the start", () => {
    mount({ speed: 40 });
    giveScriptHeight();
    expect(press(" ")).toBe(false);
    expect(isPlaying()).toBe(true);
    act(() => vi.advanceTimersByTime(10_000));
    expect(progress()).toBeCloseTo(50, 0);
    act(() => vi.advanceTimersByTime(10_100));
    expect(isPlaying()).toBe(false);
    expect(progress()).toBeCloseTo(100, 6);
    press("Home");
    expect(progress()).toBe(0);
  });

  it("a speed change takes effect at once", () => {
    mount({ speed: 40 });
    giveScriptHeight();
    press(" ");
    act(() => vi.advanceTimersByTime(5_000));
    press("ArrowUp");
    act(() => vi.advanceTimersByTime(4_000));
    // 200 px at 40 px/s, then 180 px at 45 px/s, of 800.
    expect(progress()).toBeCloseTo((380 / 800) * 100, 0);
  });

  it.each([
    ["the pencil", () => button("Done editing")],
    ["a bar button", () => button("Bigger text")],
    ["the speed slider", () => screen.getByRole("slider", { name: "Scroll speed (↑ / ↓)" })],
  ])("while editing, Space with %s focused does not play, nor does the play button", (_name, focused) => {
    mount();
    fireEvent.click(button("Edit script"));
    const target = focused();
    target.focus();
    press(" ", target);
    expect(isPlaying()).toBe(false);
    fireEvent.click(button("Play (Space)"));
    expect(isPlaying()).toBe(false);
    // Back to reading, Space plays again.
    fireEvent.click(button("Done editing"));
    giveScriptHeight();
    press(" ");
    expect(isPlaying()).toBe(true);
  });

  it.each([
    ["Space again", () => press(" ")],
    ["the wheel over the script", () => fireEvent.wheel(screen.getByTestId("prompter-script"))],
    ["the pencil", () => fireEvent.click(button("Edit script"))],
  ])("%s stops playing", (_name, stop) => {
    mount();
    giveScriptHeight();
    fireEvent.click(button("Play (Space)"));
    expect(isPlaying()).toBe(true);
    act(() => stop());
    expect(isPlaying()).toBe(false);
  });

  it("Space while editing types a space and does not play", async () => {
    // Typing runs on real timers; nothing here depends on the clock.
    vi.useRealTimers();
    mount({ text: "Hello" });
    const user = userEvent.setup();
    await user.click(button("Edit script"));
    const area = screen.getByPlaceholderText("Type or paste your script…") as HTMLTextAreaElement;
    await user.type(area, " there");
    expect(area.value).toBe("Hello there");
    expect(saved().text).toBe("Hello there");
    expect(isPlaying()).toBe(false);
    await user.click(button("Done editing"));
    expect(screen.getByText("Hello there")).toBeTruthy();
  });

  it.each([
    ["Arrow Up at the top speed", { speed: 200 }, () => press("ArrowUp"), { speed: 200 }],
    ["Arrow Down at the lowest speed", { speed: 5 }, () => press("ArrowDown"), { speed: 5 }],
    ["Arrow Up", { speed: 40 }, () => press("ArrowUp"), { speed: 45 }],
    ["Bigger text at 80", { size: 80 }, () => fireEvent.click(button("Bigger text")), { size: 80 }],
    ["Smaller text at 14", { size: 14 }, () => fireEvent.click(button("Smaller text")), { size: 14 }],
    ["Bigger text on a stored string", { size: "50" }, () => fireEvent.click(button("Bigger text")), { size: 52 }],
    ["Mirror", {}, () => fireEvent.click(button("Mirror (for a beam splitter)")), { mirror: true }],
    ["Centre text twice", {}, () => [1, 2].forEach(() => fireEvent.click(button("Centre text"))), { align: "left" }],
    ["a colour dot", {}, () => fireEvent.click(screen.getByRole("button", { name: "#4ade80" })), { color: "#4ade80" }],
  ])("%s stores the setting", (_name, stored, change, expected) => {
    mount(stored);
    act(() => change());
    expect(saved()).toMatchObject(expected);
  });

  it("the arrow keys change the speed on the focused slider too", () => {
    mount({ speed: 40 });
    const slider = screen.getByRole("slider", { name: "Scroll speed (↑ / ↓)" });
    press("ArrowUp", slider);
    expect(saved().speed).toBe(45);
  });

  it("renders each line as a paragraph, blank lines included, in the chosen look", () => {
    mount({ text: "One\n\n\nTwo", size: 40, color: "#ffd640", mirror: true, align: "center" });
    const text = screen.getByTestId("prompter-script").firstElementChild as HTMLElement;
    expect([...text.querySelectorAll("p")].map((p) => p.textContent)).toEqual(["One", "\u00a0", "\u00a0", "Two"]);
    expect(text.style.fontSize).toBe("40px");
    expect(text.style.textAlign).toBe("center");
    expect(text.style.transform).toBe("scaleX(-1)");
  });

  it("closes its window", () => {
    const { closeWindow } = mount();
    fireEvent.click(button("Close prompter"));
    expect(closeWindow).toHaveBeenCalledTimes(1);
  });
});
