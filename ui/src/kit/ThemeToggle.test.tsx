// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { IconMoon, IconSun } from "./icons";
import { renderToStaticMarkup } from "react-dom/server";
import { ThemeToggle } from "./ThemeToggle";
import { initTheme } from "./theme";

const sun = renderToStaticMarkup(<IconSun />);
const moon = renderToStaticMarkup(<IconMoon />);

describe("the theme toggle", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.stubGlobal("matchMedia", () => ({ matches: true, addEventListener() {}, removeEventListener() {} }));
  });
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it("in dark mode offers the sun and light mode; a click switches and stores", () => {
    render(<ThemeToggle />);
    const button = screen.getByRole("button");
    expect(button.className).toBe("icon-btn");
    expect(button.title).toBe("Switch to light mode");
    expect(button.innerHTML).toBe(sun);
    fireEvent.click(button);
    expect(localStorage.getItem("pelko.theme")).toBe("light");
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
    expect(button.title).toBe("Switch to dark mode");
    expect(button.innerHTML).toBe(moon);
  });

  it("follows a change made in another window", () => {
    const stop = initTheme();
    render(<ThemeToggle />);
    act(() => {
      localStorage.setItem("pelko.theme", "light");
      window.dispatchEvent(new StorageEvent("storage", { key: "pelko.theme" }));
    });
    expect(screen.getByRole("button").title).toBe("Switch to dark mode");
    stop();
  });
});
