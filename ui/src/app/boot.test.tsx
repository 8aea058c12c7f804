// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderToStaticMarkup } from "react-dom/server";
import { cleanup, render, screen } from "@testing-library/react";
import { App, rootKind, type RootKind } from "./App";
import { ROOT_FAILURE_TITLE } from "./RootErrorBoundary";

const brandWindow = vi.hoisted(() => vi.fn());
vi.mock("../bridge/commands", async (original) => ({ ...(await original<object>()), brandWindow }));
// The launcher's own tests cover it; here it would reach for a program that is not there.
vi.mock("../launcher/LauncherView", () => ({ LauncherView: () => null }));

// Marks each view, so the test sees which one a label gets.
const marked = Object.fromEntries(
  (["launcher", "picker", "recborder", "prompter", "countdown", "export", "main"] as RootKind[]).map((kind) => [
    kind,
    () => <i>{kind}</i>,
  ]),
) as Record<RootKind, () => JSX.Element>;

describe("the root view by window label", () => {
  it.each([
    ["launcher", "launcher"],
    ["picker", "picker"],
    ["recborder", "recborder"],
    ["prompter", "prompter"],
    ["countdown", "countdown"],
    ["main", "main"],
    ["export", "export"],
    ["Export", "main"],
    ["studio", "main"],
    ["Launcher", "main"],
    ["picker ", "main"],
    ["", "main"],
  ])("%j renders the %s view", (label, kind) => {
    expect(rootKind(label)).toBe(kind);
    expect(renderToStaticMarkup(<App label={label} views={marked} />)).toBe(`<i>${kind}</i>`);
  });
});

describe("a root view that fails", () => {
  afterEach(cleanup);

  it.each(["launcher", "picker", "recborder", "prompter", "countdown", "main"] as RootKind[])(
    "shows the failure in the %s window instead of nothing",
    (kind) => {
      // React reports the caught error on the console and, in development, to the window too.
      const quiet = vi.spyOn(console, "error").mockImplementation(() => undefined);
      const unreported = (event: ErrorEvent) => event.preventDefault();
      window.addEventListener("error", unreported);
      try {
        const failing = {
          ...marked,
          [kind]: () => {
            throw new TypeError("value.toLowerCase is not a function");
          },
        };
        render(<App label={kind} views={failing} />);
        const alert = screen.getByRole("alert");
        expect(alert.textContent).toContain(ROOT_FAILURE_TITLE);
        expect(alert.textContent).toContain("TypeError: value.toLowerCase is not a function");
      } finally {
        window.removeEventListener("error", unreported);
        quiet.mockRestore();
      }
    },
  );
});

describe("boot", () => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

  beforeEach(() => {
    vi.resetModules();
    brandWindow.mockReset().mockReturnValue(new Promise(() => undefined));
    document.body.className = "";
    document.body.innerHTML = '<div id="root"></div>';
    document.documentElement.removeAttribute("data-theme");
    vi.stubGlobal("matchMedia", () => ({ matches: true, addEventListener() {}, removeEventListener() {} }));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    delete window.__PELKO_RUNTIME__;
  });

  async function bootAs(label: string) {
    window.__PELKO_RUNTIME__ = { label, origin: "http://127.0.0.1:4100" };
    const { boot } = await import("./boot");
    let root: ReturnType<typeof boot> = null;
    act(() => {
      root = boot(document);
    });
    // The view arrives as its own chunk; let it mount before the test ends.
    await act(() => vi.dynamicImportSettled());
    return root;
  }

  it.each(["launcher", "picker", "recborder", "prompter", "countdown"])(
    "%s gets a transparent page, the theme and its icon",
    async (label) => {
      const root = await bootAs(label);
      expect(root).not.toBeNull();
      expect(document.body.classList.contains("page-bg")).toBe(false);
      expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
      // Never awaited: the icon's answer does not hold up the page.
      expect(brandWindow).toHaveBeenCalledTimes(1);
    },
  );

  it("mounts the window's view once its chunk has loaded", async () => {
    await bootAs("countdown");
    expect(document.querySelector(".countdown-number")?.textContent).toBe("3");
  });

  it.each(["main", "anything else"])("%s keeps the normal background", async (label) => {
    await bootAs(label);
    expect(document.body.classList.contains("page-bg")).toBe(true);
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
  });
});
