// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { resolveTokens } from "./tokens";

describe("resolveTokens", () => {
  afterEach(() => document.documentElement.removeAttribute("style"));

  it("reads each token from the page, trimmed, and falls back where it is unset or blank", () => {
    document.documentElement.style.setProperty("--accent", "  #ff7a00 ");
    document.documentElement.style.setProperty("--blank", " ");
    const tokens = resolveTokens({ "--accent": "#000000", "--blank": "#111111", "--missing": "#222222" });
    expect(tokens).toEqual({ "--accent": "#ff7a00", "--blank": "#111111", "--missing": "#222222" });
  });
});
