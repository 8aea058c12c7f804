// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { isDragHandle } from "./drag";

function build(html: string): HTMLElement {
  const root = document.createElement("div");
  root.innerHTML = html;
  document.body.replaceChildren(root);
  return root;
}

describe("drag handles", () => {
  it.each([
    ["the marked element", "#plain", true],
    ["a child of a plain region", "#plain-child", false],
    ["a child of a deep region", "#deep-text", true],
    ["a button inside a deep region", "#deep-button", false],
    ["an icon inside that button", "#deep-button-icon", false],
    ["an element outside any region", "#outside", false],
  ])("%s", (_name, selector, expected) => {
    const root = build(`
      <div id="plain" data-drag-region><span id="plain-child">x</span></div>
      <div data-drag-region="deep"><span id="deep-text">Title</span>
        <button id="deep-button"><svg><path id="deep-button-icon"/></svg></button></div>
      <p id="outside">x</p>`);
    expect(isDragHandle(root.querySelector(selector))).toBe(expected);
  });

  it("a deep region inside a control stays a handle", () => {
    const root = build(`<label><div data-drag-region="deep"><span id="inner">x</span></div></label>`);
    expect(isDragHandle(root.querySelector("#inner"))).toBe(true);
  });
});
