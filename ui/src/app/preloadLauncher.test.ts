// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { preloadScript, viewModules } from "./preloadLauncher";

const chunk = (fileName: string, imports: string[], facadeModuleId: string | null = null, isEntry = false) => ({
  type: "chunk" as const,
  fileName,
  imports,
  isEntry,
  facadeModuleId,
});

// An entry, the launcher's chunk importing two shared chunks (one of which imports the other and
// the entry back), and a chunk of another view.
const bundle = {
  "assets/index.js": chunk("assets/index.js", ["assets/kit.js"], "/p/src/main.tsx", true),
  "assets/LauncherView.js": chunk(
    "assets/LauncherView.js",
    ["assets/index.js", "assets/kit.js", "assets/icons.js"],
    "/p/src/launcher/LauncherView.tsx",
  ),
  "assets/kit.js": chunk("assets/kit.js", ["assets/icons.js", "assets/index.js"]),
  "assets/icons.js": chunk("assets/icons.js", ["assets/kit.js"]),
  "assets/StudioEditor.js": chunk("assets/StudioEditor.js", ["assets/big.js"], "/p/src/studio/StudioEditor.tsx"),
  "assets/big.js": chunk("assets/big.js", []),
  "assets/index.css": { type: "asset" as const },
};

describe("the modules the launcher's view needs", () => {
  it("are its chunk and the chunks it imports, each once, without the entry or other views' chunks", () => {
    expect(viewModules(bundle, "/src/launcher/LauncherView.tsx")).toEqual([
      "assets/LauncherView.js",
      "assets/kit.js",
      "assets/icons.js",
    ]);
  });

  it("are none when the view is not in the bundle", () => {
    expect(viewModules(bundle, "/src/launcher/Missing.tsx")).toEqual([]);
  });
});

describe("the head's preload script", () => {
  afterEach(() => {
    document.head.innerHTML = "";
    delete window.__PELKO_RUNTIME__;
  });

  const run = (label: string | null) => {
    if (label !== null) window.__PELKO_RUNTIME__ = { label, origin: "http://127.0.0.1:4000" };
    new Function(preloadScript("launcher", ["assets/LauncherView.js", "assets/kit.js"]))();
    return [...document.head.querySelectorAll("link")].map((l) => [l.rel, l.getAttribute("href"), l.getAttribute("crossorigin")]);
  };

  it.each([
    [
      "launcher",
      [
        ["modulepreload", "/assets/LauncherView.js", ""],
        ["modulepreload", "/assets/kit.js", ""],
      ],
    ],
    ["main", []],
    ["picker", []],
    [null, []],
  ])("in the %s window asks for %j", (label, links) => {
    expect(run(label)).toEqual(links);
  });
});
