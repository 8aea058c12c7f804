// Where the floating parts of the picker and the select go, from the anchor button's rectangle and
// the window size. Pure, so the edge rules can be checked without a browser.

export interface AnchorRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export const PICKER_PANEL_W = 236;
export const PICKER_PANEL_H = 318;
const PICKER_GAP = 8;
const PICKER_MARGIN = 8;

export interface PanelPlacement {
  left: number;
  top: number;
  up: boolean;
}

export function placeColorPanel(button: AnchorRect, viewW: number, viewH: number): PanelPlacement {
  const left = Math.max(PICKER_MARGIN, Math.min(button.right - PICKER_PANEL_W, viewW - PICKER_PANEL_W - PICKER_MARGIN));
  const below = button.bottom + PICKER_GAP;
  const roomAbove = button.top - PICKER_GAP - PICKER_PANEL_H > PICKER_MARGIN;
  const up = below + PICKER_PANEL_H > viewH - PICKER_MARGIN && roomAbove;
  return { left, top: up ? button.top - PICKER_GAP - PICKER_PANEL_H : below, up };
}

const OPTION_H = 36;
const LIST_PAD = 12;
const LIST_MAX_H = 280;
const LIST_MIN_H = 96;
const LIST_EDGE = 12;
const LIST_GAP = 6;
const LIST_TOP_MIN = 8;

export interface ListPlacement {
  left: number;
  top: number;
  width: number;
  height: number;
  up: boolean;
}

export function placeSelectList(button: AnchorRect, optionCount: number, viewH: number): ListPlacement {
  const wanted = Math.min(LIST_MAX_H, optionCount * OPTION_H + LIST_PAD);
  const roomBelow = viewH - button.bottom - LIST_EDGE;
  const roomAbove = button.top - LIST_EDGE;
  const down = roomBelow >= wanted || roomBelow >= roomAbove;
  const height = Math.max(LIST_MIN_H, Math.min(wanted, down ? roomBelow : roomAbove));
  const top = down ? button.bottom + LIST_GAP : Math.max(LIST_TOP_MIN, button.top - LIST_GAP - height);
  return { left: button.left, top, width: button.right - button.left, height, up: !down };
}
