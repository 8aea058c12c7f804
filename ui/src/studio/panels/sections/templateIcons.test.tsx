// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { sectionTemplates } from "../../../model/sectionTemplates";
import { TemplateIcon, templateIconShapes } from "./templateIcons";

afterEach(cleanup);

const drawing = (key: string) => {
  const { container } = render(<TemplateIcon template={key} size={18} />);
  const svg = container.querySelector("svg")!;
  return { svg, body: svg.innerHTML };
};

it("draws every template with its own icon and an unknown key as a rounded square", () => {
  const unknown = drawing("no-such-template").body;
  expect(unknown).toBe('<rect x="3.5" y="3.5" width="13" height="13" rx="3"></rect>');
  const bodies = sectionTemplates.map((t) => drawing(t.key).body);
  expect(bodies).not.toContain(unknown);
  expect(new Set(bodies).size).toBe(35);
  expect(Object.keys(templateIconShapes).sort()).toEqual(sectionTemplates.map((t) => t.key).sort());
  expect(drawing("constructor").body).toBe(unknown);
});

it("strokes on a 20-unit grid in the text colour", () => {
  const { svg } = drawing("title");
  expect(
    ["width", "viewBox", "stroke", "stroke-width", "stroke-linecap", "stroke-linejoin", "fill"].map((a) => svg.getAttribute(a)),
  ).toEqual(["18", "0 0 20 20", "currentColor", "1.5", "round", "round", "none"]);
});
