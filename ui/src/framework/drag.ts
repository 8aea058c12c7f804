import { currentWindow } from "./window";

// Frameless windows move when the user drags an element that carries the drag-region attribute
// with the left button; a double click toggles maximise. With the value "deep", every descendant
// that is not a control is a handle too.
export const DRAG_REGION_ATTRIBUTE = "data-drag-region";

// Everything a press could mean for: native controls, every role the kit gives its own controls
// and pop-ups, and anything that takes focus.
const CONTROL_ROLES = [
  "button",
  "checkbox",
  "combobox",
  "dialog",
  "link",
  "listbox",
  "menu",
  "menuitem",
  "menuitemcheckbox",
  "menuitemradio",
  "option",
  "radio",
  "slider",
  "spinbutton",
  "switch",
  "tab",
  "textbox",
];
const CONTROLS = [
  "button",
  "input",
  "select",
  "textarea",
  "a",
  "label",
  "summary",
  "[contenteditable]:not([contenteditable=false])",
  "[tabindex]",
  ...CONTROL_ROLES.map((role) => `[role=${role}]`),
].join(", ");

export function isDragHandle(target: Element | null): boolean {
  if (!target) return false;
  if (target.hasAttribute(DRAG_REGION_ATTRIBUTE)) return true;
  const region = target.closest(`[${DRAG_REGION_ATTRIBUTE}="deep"]`);
  if (!region) return false;
  // A control inside a deep region keeps its own clicks.
  const control = target.closest(CONTROLS);
  return !control || !region.contains(control);
}

export function installDragRegions(doc: Document = document): void {
  doc.addEventListener("mousedown", (event) => {
    if (event.button !== 0 || !isDragHandle(event.target as Element)) return;
    event.preventDefault();
    if (event.detail === 2)
      void currentWindow()
        .toggleMaximize()
        .catch(() => undefined);
    else
      void currentWindow()
        .startDragging()
        .catch(() => undefined);
  });
}
