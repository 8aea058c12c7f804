// @vitest-environment jsdom
import { cleanup, fireEvent, render } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { AccordionSection } from "../kit/AccordionSection";
import { ColorPicker } from "../kit/ColorPicker";
import { HintIcon } from "../kit/HintIcon";
import { RangeSlider } from "../kit/RangeSlider";
import { SliderRow, SwatchRow, ToggleRow } from "../kit/rows";
import { SegmentedControl } from "../kit/SegmentedControl";
import { SelectBox } from "../kit/SelectBox";
import { ThemeToggle } from "../kit/ThemeToggle";
import { ToggleSwitch } from "../kit/ToggleSwitch";
import { DRAG_REGION_ATTRIBUTE, isDragHandle } from "./drag";

afterEach(() => {
  cleanup();
  document.body.removeAttribute(DRAG_REGION_ATTRIBUTE);
});

const ignore = () => undefined;

// The handlers by which React elements take a press; read from the props React keeps on each node,
// so the table below does not depend on the selector it tests.
const PRESS_HANDLERS = ["onClick", "onMouseDown", "onPointerDown", "onKeyDown", "onChange"];
function takesPresses(el: Element): boolean {
  const key = Object.keys(el).find((k) => k.startsWith("__reactProps$"));
  const props = key ? (el as unknown as Record<string, Record<string, unknown>>)[key] : null;
  return !!props && PRESS_HANDLERS.some((h) => typeof props[h] === "function");
}

/** Every element inside a control, the control included. */
function insideControls(): Element[] {
  const out = new Set<Element>();
  for (const el of document.body.querySelectorAll("*")) {
    if (!takesPresses(el)) continue;
    out.add(el);
    el.querySelectorAll("*").forEach((child) => out.add(child));
  }
  return [...out];
}

// Each control rendered in a deep region, and what opens it (pop-ups float in the body, which the
// launcher's card shares: the body is made a deep region too).
const KIT: [string, ReactElement, string?][] = [
  [
    "SelectBox, closed",
    <SelectBox key="s" value="a" onChange={ignore}>
      <option value="a">A</option>
    </SelectBox>,
  ],
  [
    "SelectBox, open (listbox and options)",
    <SelectBox key="s" value="a" onChange={ignore}>
      <option value="a">A</option>
      <option value="b">B</option>
    </SelectBox>,
    "button.sel",
  ],
  ["ColorPicker, closed", <ColorPicker key="c" value="#ff0000" onChange={ignore} />],
  ["ColorPicker, open (field, hue, chips)", <ColorPicker key="c" value="#ff0000" onChange={ignore} />, "button.cp-btn"],
  ["ToggleSwitch", <ToggleSwitch key="t" on onClick={ignore} />],
  ["RangeSlider", <RangeSlider key="r" value={0.5} onChange={ignore} />],
  ["SliderRow", <SliderRow key="r" label="Size" min={0} max={1} value={0.5} onChange={ignore} />],
  ["ToggleRow", <ToggleRow key="r" label="Show" on={false} onChange={ignore} />],
  ["SwatchRow", <SwatchRow key="r" label="Colour" value="#000000" colors={["#000000", "#ffffff"]} onChange={ignore} />],
  [
    "SegmentedControl",
    <SegmentedControl
      key="g"
      value="a"
      options={[
        { key: "a", label: "A" },
        { key: "b", label: "B" },
      ]}
      onChange={ignore}
    />,
  ],
  [
    "AccordionSection, open with add and remove",
    <AccordionSection key="a" title="Zoom" open onToggle={ignore} onRemove={ignore} count={1}>
      <span>body</span>
    </AccordionSection>,
  ],
  ["AccordionSection, closed with add", <AccordionSection key="a" title="Zoom" open={false} onToggle={ignore} onAdd={ignore} />],
  ["ThemeToggle", <ThemeToggle key="t" />],
];

describe("drag handles", () => {
  it.each([
    ["the marked element", "#plain", true],
    ["a child of a plain region", "#plain-child", false],
    ["a child of a deep region", "#deep-text", true],
    ["a button inside a deep region", "#deep-button", false],
    ["an icon inside that button", "#deep-button-icon", false],
    ["an element outside any region", "#outside", false],
  ])("%s", (_name, selector, expected) => {
    const { container } = render(
      <div>
        <div id="plain" data-drag-region="">
          <span id="plain-child">x</span>
        </div>
        <div data-drag-region="deep">
          <span id="deep-text">Title</span>
          <button id="deep-button">
            <svg>
              <path id="deep-button-icon" />
            </svg>
          </button>
        </div>
        <p id="outside">x</p>
      </div>,
    );
    expect(isDragHandle(container.querySelector(selector))).toBe(expected);
  });

  it("a deep region inside a control stays a handle", () => {
    const { container } = render(
      <label>
        <div data-drag-region="deep">
          <span id="inner">x</span>
        </div>
      </label>,
    );
    expect(isDragHandle(container.querySelector("#inner"))).toBe(true);
  });

  it.each([
    "listbox",
    "option",
    "combobox",
    "switch",
    "slider",
    "tab",
    "menuitem",
    "menuitemcheckbox",
    "menuitemradio",
    "checkbox",
    "radio",
    "spinbutton",
    "textbox",
    "link",
    "dialog",
    "menu",
  ])("a press inside an element of role %s in a deep region keeps its click", (role) => {
    const { container } = render(
      <div data-drag-region="deep">
        <div role={role}>
          <span id="inner">x</span>
        </div>
      </div>,
    );
    expect(isDragHandle(container.querySelector("#inner"))).toBe(false);
    expect(isDragHandle(container.querySelector(`[role=${role}]`))).toBe(false);
  });

  it.each([
    ["an element focusable through tabindex", <div key="f" tabIndex={0} id="c" />],
    ["an element focusable by script only", <div key="f" tabIndex={-1} id="c" />],
    ["an editable element", <div key="f" contentEditable suppressContentEditableWarning id="c" />],
    ["a details summary", <summary key="f" id="c" />],
  ])("%s keeps its presses", (_name, element) => {
    const { container } = render(<div data-drag-region="deep">{element}</div>);
    expect(isDragHandle(container.querySelector("#c"))).toBe(false);
  });

  it("an element whose editing was turned off is a handle again", () => {
    const { container } = render(
      <div data-drag-region="deep">
        <div contentEditable={false} id="c" />
      </div>,
    );
    expect(isDragHandle(container.querySelector("#c"))).toBe(true);
  });

  it.each(KIT)("%s: nothing that takes a press moves the window", (_name, control, opener) => {
    document.body.setAttribute(DRAG_REGION_ATTRIBUTE, "deep");
    const { container } = render(
      <div data-drag-region="deep">
        <span id="title">Title</span>
        <div className="deep">{control}</div>
        <HintIcon text="Help" />
      </div>,
    );
    if (opener) fireEvent.click(container.querySelector(opener)!);
    const pressed = insideControls();
    expect(pressed.length).toBeGreaterThan(0);
    for (const el of pressed) expect(isDragHandle(el), el.outerHTML.slice(0, 80)).toBe(false);
    // The text beside them still moves the window.
    expect(isDragHandle(container.querySelector("#title"))).toBe(true);
  });
});
