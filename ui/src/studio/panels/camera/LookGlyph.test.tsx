// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { webcamLooks, type WebcamLookPatch } from "../../../model/webcamLooks";
import { LookGlyph } from "./LookGlyph";

afterEach(cleanup);

function cam(patch: WebcamLookPatch): CSSStyleDeclaration {
  render(<LookGlyph look={{ patch }} />);
  const el = document.querySelector(".look-glyph > .lg-cam") as HTMLElement;
  return el.style;
}

const box = (s: CSSStyleDeclaration) => ({
  top: s.top,
  right: s.right,
  bottom: s.bottom,
  left: s.left,
  width: s.width,
  height: s.height,
});

describe("LookGlyph", () => {
  it.each<[string, WebcamLookPatch, Partial<ReturnType<typeof box>>]>([
    [
      "split right without a ratio",
      { mode: "split", splitSide: "right" },
      { top: "2px", right: "2px", bottom: "2px", left: "", width: "38%", height: "" },
    ],
    ["split with no side", { mode: "split", splitRatio: 0.25 }, { right: "2px", width: "25%" }],
    ["split left", { mode: "split", splitSide: "left", splitRatio: 0.4 }, { left: "2px", right: "", width: "40%" }],
    [
      "split bottom",
      { mode: "split", splitSide: "bottom", splitRatio: 0.32 },
      { bottom: "2px", top: "", height: "32%", width: "" },
    ],
    ["full", { mode: "full" }, { top: "2px", right: "2px", bottom: "2px", left: "2px" }],
    ["a grade", { grayscale: 1 }, { top: "3px", right: "3px", bottom: "3px", left: "3px" }],
    [
      "a bubble without size, aspect 1",
      { mode: "bubble", position: "br" },
      { height: "19.8%", width: "11.88%", right: "2px", bottom: "2px", top: "", left: "" },
    ],
    [
      "a wide bubble at the top left",
      { mode: "bubble", position: "tl", size: 0.2, aspect: 2.1 },
      { height: "18%", width: "22.68%", top: "2px", left: "2px" },
    ],
    ["a centred bubble", { mode: "bubble", position: "mc", size: 0.5 }, { top: "50%", left: "50%", height: "45%" }],
  ])("%s", (_name, patch, want) => {
    expect(box(cam(patch))).toMatchObject(want);
  });

  it.each([
    ["circle", "999px"],
    ["pill", "999px"],
    ["rounded", "3px"],
    ["square", "1px"],
    ["hex", "1px"],
  ])("a %s bubble has radius %s", (shape, radius) => {
    expect(cam({ mode: "bubble", shape }).borderRadius).toBe(radius);
  });

  it("centres by translation and tilts by the look's rotation", () => {
    expect(cam({ mode: "bubble", position: "mc", rotate: -6 }).transform).toBe("translateY(-50%) translateX(-50%) rotate(-6deg)");
    cleanup();
    expect(cam({ mode: "bubble", position: "bc" }).transform).toBe("translateX(-50%) rotate(0deg)");
  });

  it.each([
    ["mono", "grayscale(1)"],
    ["warm", "sepia(0.6)"],
    ["clean", "none"],
  ])("the %s grade is the whole feed at 0.55 with %s", (key, filter) => {
    const s = cam(webcamLooks.find((l) => l.key === key)!.patch);
    expect([s.opacity, s.filter]).toEqual(["0.55", filter]);
  });

  it("a gradient border paints the bubble in the two-tone gradient; others keep the style sheet's fill", () => {
    expect(cam(webcamLooks.find((l) => l.key === "neon")!.patch).background).toBe(
      "linear-gradient(135deg, rgb(255, 214, 64), rgb(244, 114, 182))",
    );
    cleanup();
    expect(cam(webcamLooks.find((l) => l.key === "corner")!.patch).background).toBe("");
  });
});
