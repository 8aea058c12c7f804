import js from "@eslint/js";
import { createNodeResolver, importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// The page's folders depend one way (base ← model ← render ← export; views on top, app above
// them): each zone names the folders its files may import from.
const FOLDERS = [
  "app",
  "base",
  "bridge",
  "export",
  "framework",
  "kit",
  "launcher",
  "library",
  "media",
  "model",
  "overlays",
  "render",
  "studio",
  "styles",
  "teleprompter",
  "testing",
  "updater",
];
const VIEWS = ["launcher", "overlays", "teleprompter", "studio", "library", "updater"];

const only = (target, allowed) => ({
  target: `./src/${target}`,
  from: FOLDERS.filter((f) => f !== target && !allowed.includes(f)).map((f) => `./src/${f}`),
  message: `${target}/ imports only from ${allowed.length ? allowed.join(", ") : "nothing else in the page"}.`,
});

// Tests may also take the shared fakes of testing/ (the recording context, fixtures).
const zonesWith = (extra) => [
  only("base", [...extra]),
  only("model", ["base", ...extra]),
  only("render", ["model", "base", ...extra]),
  only("media", ["model", "base", "bridge", ...extra]),
  only("export", ["render", "media", "model", "base", "bridge", ...extra]),
  only("kit", ["base", ...extra]),
  ...VIEWS.map((view) => ({
    target: `./src/${view}`,
    from: ["app", ...VIEWS.filter((v) => v !== view)].map((f) => `./src/${f}`),
    message: `${view}/ imports neither app/ nor another view.`,
  })),
];
const zones = zonesWith([]);

// A frame is a pure function of its inputs: drawing and the document model read no clock, no
// randomness, no storage and no page.
const IMPURE_GLOBALS = [
  "window",
  "document",
  "navigator",
  "location",
  "performance",
  "getComputedStyle",
  "matchMedia",
  "localStorage",
  "sessionStorage",
  "indexedDB",
  "setTimeout",
  "clearTimeout",
  "setInterval",
  "clearInterval",
  "requestAnimationFrame",
  "cancelAnimationFrame",
  "requestIdleCallback",
  "cancelIdleCallback",
];
const pure = {
  files: ["src/render/**/*.{ts,tsx}", "src/model/**/*.{ts,tsx}"],
  ignores: ["**/*.test.{ts,tsx}"],
  rules: {
    "no-restricted-globals": [
      "error",
      ...IMPURE_GLOBALS.map((name) => ({ name, message: "Pure code: pass what it needs in (RenderEnv, an id source)." })),
    ],
    "no-restricted-properties": [
      "error",
      { object: "Date", property: "now", message: "Pure code reads no clock." },
      { object: "Math", property: "random", message: "Randomness comes from hash01(id, time)." },
      ...IMPURE_GLOBALS.map((property) => ({ object: "globalThis", property, message: "Pure code: pass what it needs in." })),
      ...IMPURE_GLOBALS.map((property) => ({ object: "self", property, message: "Pure code: pass what it needs in." })),
    ],
  },
};

export default tseslint.config(
  { ignores: ["dist/", "node_modules/", "test-results/", "playwright-report/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx,js}"],
    plugins: { "import-x": importX, "react-hooks": reactHooks },
    settings: {
      // Without these the cycle check parses no TypeScript module and sees no cycle.
      "import-x/extensions": [".ts", ".tsx", ".js"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [createNodeResolver({ extensions: [".ts", ".tsx", ".js", ".json"] })],
    },
    rules: {
      "import-x/no-restricted-paths": ["error", { zones }],
      "import-x/no-cycle": "error",
      // An underscore marks a parameter a signature needs and the body does not (as tsc allows).
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    // Only the page's own code: Playwright's fixtures call a `use` that is no hook.
    files: ["src/**/*.{ts,tsx}"],
    rules: { "react-hooks/rules-of-hooks": "error", "react-hooks/exhaustive-deps": "error" },
  },
  {
    files: ["src/**/*.test.{ts,tsx}"],
    rules: { "import-x/no-restricted-paths": ["error", { zones: zonesWith(["testing"]) }] },
  },
  pure,
);
