// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { cursorFxKeys } from "../../../model/cursorFx";
import { effectKinds } from "../../../model/elements/effect";
import { CursorEffectGlyph, cursorEffectGlyphs } from "./cursorEffectGlyphs";
import { EffectGlyph, effectGlyphs } from "./effectGlyphs";

afterEach(cleanup);

const drawing = (el: Element) => el.querySelector("svg")!.innerHTML;

describe("cursor effect glyphs", () => {
  it("has one drawing for each pointer effect and none besides", () => {
    expect(Object.keys(cursorEffectGlyphs).sort()).toEqual([...cursorFxKeys].sort());
  });

  it("draws each pointer effect its own picture, none of them the unknown circle", () => {
    const unknown = drawing(render(<CursorEffectGlyph kind="nope" />).container);
    expect(unknown).toBe('<circle cx="10" cy="10" r="5"></circle>');
    const seen = new Map<string, string>();
    for (const key of cursorFxKeys) {
      const svg = drawing(render(<CursorEffectGlyph kind={key} />).container);
      expect(svg, key).not.toBe(unknown);
      expect(seen.get(svg), `${key} looks like ${seen.get(svg)}`).toBeUndefined();
      seen.set(svg, key);
    }
  });

  it("is a 20-unit line picture at the asked size, hidden from assistive technology", () => {
    const svg = render(<CursorEffectGlyph kind="comet" size={24} />).container.querySelector("svg")!;
    expect(Object.fromEntries([...svg.attributes].map((a) => [a.name, a.value]))).toMatchObject({
      width: "24",
      height: "24",
      viewBox: "0 0 20 20",
      fill: "none",
      stroke: "currentColor",
      "stroke-width": "1.5",
      "stroke-linecap": "round",
      "stroke-linejoin": "round",
      "aria-hidden": "true",
    });
    expect(
      render(<CursorEffectGlyph kind="halo" />)
        .container.querySelector("svg")!
        .getAttribute("width"),
    ).toBe("18");
  });

  it("treats names inherited by every object as unknown", () => {
    expect(drawing(render(<CursorEffectGlyph kind="toString" />).container)).toBe('<circle cx="10" cy="10" r="5"></circle>');
  });
});

describe("effect glyphs", () => {
  const names = [...effectKinds, "pop", "blur", "cam"];

  it("has one drawing for each effect kind, pop-out, privacy blur and 3D camera, and none besides", () => {
    expect(Object.keys(effectGlyphs).sort()).toEqual([...names].sort());
  });

  it("draws each its own picture, none of them the unknown circle nor a pointer effect's", () => {
    const unknown = drawing(render(<EffectGlyph kind="nope" />).container);
    expect(unknown).toBe('<circle cx="10" cy="10" r="5"></circle>');
    const seen = new Map<string, string>([[unknown, "unknown"]]);
    for (const key of cursorFxKeys) seen.set(drawing(render(<CursorEffectGlyph kind={key} />).container), `cursor ${key}`);
    for (const name of names) {
      const svg = drawing(render(<EffectGlyph kind={name} />).container);
      expect(seen.get(svg), `${name} looks like ${seen.get(svg)}`).toBeUndefined();
      seen.set(svg, name);
    }
  });

  it("is 18 px unless told and hidden from assistive technology", () => {
    const svg = render(<EffectGlyph kind="callout" />).container.querySelector("svg")!;
    expect([svg.getAttribute("width"), svg.getAttribute("viewBox"), svg.getAttribute("aria-hidden")]).toEqual([
      "18",
      "0 0 20 20",
      "true",
    ]);
  });
});
