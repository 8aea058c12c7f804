// One shared tooltip for the whole document: any element of class "tip" with a non-empty
// "data-tip" shows that text after a short hover, on the side it asks for, flipped and clamped
// to stay inside the window.

import type { TipSide } from "../kit/HintIcon";

export type { TipSide };

export const TIP_DELAY_MS = 260;
const GAP = 8;
const MARGIN = 6;
const TIP_SELECTOR = ".tip[data-tip]";

export interface TipRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

export interface TipPlacement {
  x: number;
  y: number;
  side: TipSide;
}

// The inspector's hints always open upwards; elsewhere a "tip-" class picks the side.
export function preferredSide(element: Element): TipSide {
  if (element.closest(".inspector")) return "top";
  for (const side of ["left", "right", "bottom"] as const) {
    if (element.classList.contains(`tip-${side}`)) return side;
  }
  return "top";
}

// Where the tip goes next to `target`: the preferred side, or the opposite one when the preferred
// side has no room; then kept 6 px inside the viewport.
export function placeTip(
  preferred: TipSide,
  target: TipRect,
  tip: { width: number; height: number },
  viewport: { width: number; height: number },
): TipPlacement {
  let side = preferred;
  if (side === "top" && target.top - GAP - tip.height < MARGIN) side = "bottom";
  else if (side === "bottom" && target.bottom + GAP + tip.height > viewport.height - MARGIN) side = "top";
  else if (side === "left" && target.left - GAP - tip.width < MARGIN) side = "right";
  else if (side === "right" && target.right + GAP + tip.width > viewport.width - MARGIN) side = "left";

  const centreX = target.left + target.width / 2 - tip.width / 2;
  const centreY = target.top + target.height / 2 - tip.height / 2;
  let x: number;
  let y: number;
  if (side === "top") [x, y] = [centreX, target.top - GAP - tip.height];
  else if (side === "bottom") [x, y] = [centreX, target.bottom + GAP];
  else if (side === "left") [x, y] = [target.left - GAP - tip.width, centreY];
  else [x, y] = [target.right + GAP, centreY];

  // A tip larger than the viewport keeps its start (left or top) in view.
  x = Math.max(MARGIN, Math.min(x, viewport.width - tip.width - MARGIN));
  y = Math.max(MARGIN, Math.min(y, viewport.height - tip.height - MARGIN));
  return { x: Math.round(x), y: Math.round(y), side };
}

function tipTarget(node: EventTarget | null): HTMLElement | null {
  const element = node as Element | null;
  return typeof element?.closest === "function" ? (element.closest(TIP_SELECTOR) as HTMLElement | null) : null;
}

// Installs the document's listeners; they live as long as the window. Answers a function that
// removes them again (for tests).
export function initTooltips(doc: Document = document): () => void {
  const view = doc.defaultView ?? window;
  let floating: HTMLDivElement | null = null;
  let current: HTMLElement | null = null;
  let timer: number | null = null;

  const floatingElement = () => {
    if (!floating) {
      floating = doc.createElement("div");
      floating.className = "tip-float";
      floating.setAttribute("role", "tooltip");
      doc.body.appendChild(floating);
    }
    return floating;
  };

  const cancelTimer = () => {
    if (timer !== null) view.clearTimeout(timer);
    timer = null;
  };

  const hide = () => {
    cancelTimer();
    current = null;
    floating?.classList.remove("show");
  };

  const show = (target: HTMLElement) => {
    const text = target.getAttribute("data-tip") ?? "";
    if (!text || !target.isConnected) return hide();
    const tip = floatingElement();
    tip.textContent = text;
    tip.style.left = "0px";
    tip.style.top = "0px";
    tip.classList.add("show");
    const rect = target.getBoundingClientRect();
    const size = tip.getBoundingClientRect();
    const viewport = { width: view.innerWidth, height: view.innerHeight };
    const place = placeTip(preferredSide(target), rect, { width: size.width, height: size.height }, viewport);
    tip.style.left = `${place.x}px`;
    tip.style.top = `${place.y}px`;
    tip.setAttribute("data-side", place.side);
  };

  const onOver = (event: MouseEvent) => {
    const target = tipTarget(event.target);
    if (target === current) return;
    cancelTimer();
    if (!target || !target.getAttribute("data-tip")) return hide();
    current = target;
    floating?.classList.remove("show");
    timer = view.setTimeout(() => {
      timer = null;
      if (current === target) show(target);
    }, TIP_DELAY_MS);
  };

  const onOut = (event: MouseEvent) => {
    if (current && !tipTarget(event.relatedTarget)) hide();
  };

  // The hovered element may be taken out of the page under the pointer.
  const onMove = () => {
    if (current && !current.isConnected) hide();
  };

  const onKey = (event: KeyboardEvent) => {
    if (event.key === "Escape") hide();
  };

  doc.addEventListener("mouseover", onOver);
  doc.addEventListener("mouseout", onOut);
  doc.addEventListener("mousemove", onMove);
  doc.addEventListener("pointerdown", hide, true);
  doc.addEventListener("scroll", hide, true);
  doc.addEventListener("keydown", onKey);
  view.addEventListener("blur", hide);
  return () => {
    hide();
    doc.removeEventListener("mouseover", onOver);
    doc.removeEventListener("mouseout", onOut);
    doc.removeEventListener("mousemove", onMove);
    doc.removeEventListener("pointerdown", hide, true);
    doc.removeEventListener("scroll", hide, true);
    doc.removeEventListener("keydown", onKey);
    view.removeEventListener("blur", hide);
    floating?.remove();
  };
}
