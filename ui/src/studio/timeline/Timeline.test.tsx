// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { Timeline, type TimelineProps } from "./Timeline";
import type { TimelineRow } from "./types";

// jsdom lays nothing out: the visible area is 800 px wide and the stack its zoom's share of it,
// scrolled by the scroller's scrollLeft.
const VISIBLE = 800;
const stackWidth = (el: HTMLElement) => (VISIBLE * parseFloat(el.style.width || "100")) / 100;
const savedRect = HTMLElement.prototype.getBoundingClientRect;
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientWidth", {
    configurable: true,
    get(this: HTMLElement) {
      if (this.classList.contains("tl-scroll")) return VISIBLE;
      if (this.classList.contains("timeline-stack")) return stackWidth(this);
      return 0;
    },
  });
  HTMLElement.prototype.getBoundingClientRect = function (this: HTMLElement) {
    const scroll = this.closest(".tl-scroll")?.scrollLeft ?? 0;
    const width = this.classList.contains("timeline-stack") ? stackWidth(this) : VISIBLE;
    const left = this.classList.contains("timeline-stack") ? -scroll : 0;
    return { left, width, top: 0, height: 100, right: left + width, bottom: 100, x: left, y: 0, toJSON: () => "" };
  };
});
afterAll(() => {
  delete (HTMLElement.prototype as { clientWidth?: number }).clientWidth;
  HTMLElement.prototype.getBoundingClientRect = savedRect;
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const rows: TimelineRow[] = [
  {
    kind: "zoom",
    label: "Zoom",
    blocks: [
      { id: "z1", kind: "zoom", start: 1, end: 3, label: "1.8×" },
      { id: "z2", kind: "zoom", start: 2, end: 4, label: "2.0×" },
    ],
  },
  { kind: "text", key: "text-title", label: "Title", blocks: [{ id: "t1", kind: "text", start: 5, end: 6.5, label: "Hello" }] },
];

// 8 s over 800 px: 100 px per second, snapping within 0.07 s.
function mount(over: Partial<TimelineProps> = {}) {
  const calls = {
    onSeek: vi.fn(),
    onSelectBlock: vi.fn(),
    onSelectClip: vi.fn(),
    onClipMenu: vi.fn(),
    onChangeBlock: vi.fn(),
  };
  const props: TimelineProps = {
    duration: 8,
    current: 6,
    rows,
    clips: [
      { id: "a", start: 0, end: 4, speed: 1 },
      { id: "b", start: 4, end: 6, speed: 0.5 },
    ],
    holds: [{ id: "s1", start: 6, end: 8, skip: false }],
    clicks: [{ t: 2 }],
    lanes: [],
    selectedId: null,
    selectedClipId: null,
    ...calls,
    ...over,
  };
  const view = render(<Timeline {...props} />);
  const q = <T extends Element = HTMLElement>(s: string) => view.container.querySelector<T & HTMLElement>(s)!;
  const rerender = (more: Partial<TimelineProps>) => view.rerender(<Timeline {...props} {...more} />);
  return { ...view, calls, q, rerender };
}

const block = (c: HTMLElement, id: string) => c.querySelector<HTMLElement>(`[data-block="${id}"]`)!;
const moveWindow = (x: number, init: PointerEventInit = {}) => fireEvent.pointerMove(window, { clientX: x, ...init });

describe("Timeline drawing", () => {
  it("packs a row's blocks into lanes and titles them", () => {
    const { q, container } = mount({ selectedId: "z2", selectedClipId: "b" });
    expect(q(".tl-row.kind-zoom").style.height).toBe("54px");
    expect(q(".tl-row.kind-text").style.height).toBe("30px");
    const z2 = block(container, "z2");
    expect(z2.className).toBe("tl-zoom kind-zoom selected");
    expect(z2.style).toMatchObject({ top: "27px", height: "20px", left: "25%", width: "25%" });
    expect(z2.title).toBe("00:02.0 – 00:04.0  (2.0s)");
    expect([...container.querySelectorAll(".tl-tick.big em")].map((e) => e.textContent)).toEqual([
      "0:00",
      "0:01",
      "0:02",
      "0:03",
      "0:04",
      "0:05",
      "0:06",
      "0:07",
      "0:08",
    ]);
  });

  it("draws clips with cut lines and speeds, holds and clicks", () => {
    const { container, q } = mount({ selectedClipId: "b", holds: [{ id: "s1", start: 6, end: 8, skip: true }] });
    const clips = [...container.querySelectorAll<HTMLElement>(".tl-clip")];
    expect(clips.map((c) => [c.className, c.querySelector(".tl-cutline") !== null, c.textContent, c.title])).toEqual([
      ["tl-clip", false, "", "00:00.0 – 00:04.0"],
      ["tl-clip selected", true, "0.5×", "00:04.0 – 00:06.0"],
    ]);
    expect(q(".tl-speed").className).toBe("tl-speed slow");
    expect(q(".tl-hold").className).toBe("tl-hold skip");
    expect(q(".tl-hold").title).toBe("The recording underneath is skipped");
    expect(q(".tl-hold").textContent).toBe("»Video skipped");
    expect(q(".tl-click-dot").style.left).toBe("25%");
  });

  it("draws an audio lane from its start within the timeline, off when disabled", () => {
    // The waveform's pixels are WaveformLane's own test; jsdom has no 2D context.
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    const lane = { key: "mic", label: "Mic", color: "#123456", start: -1, end: 20, enabled: false, peaks: [0.5] };
    const { q } = mount({ lanes: [lane] });
    expect(q(".tl-lane").className).toBe("tl-lane off");
    expect(q(".tl-lane-bar").style).toMatchObject({ left: "0%", width: "100%", background: "transparent" });
    expect(q<HTMLCanvasElement>("canvas.lane-wave").width).toBe(800);
  });
});

describe("Timeline interactions", () => {
  it("seeks from the ruler and drags the playhead, showing the scrub time", () => {
    const { q, calls, container } = mount();
    fireEvent.pointerDown(q(".tl-ruler"), { clientX: 250, button: 0 });
    expect(calls.onSelectBlock).toHaveBeenCalledWith(null);
    expect(calls.onSelectClip).toHaveBeenCalledWith(null);
    expect(calls.onSeek).toHaveBeenLastCalledWith(2.5);
    expect(document.body.classList.contains("tl-dragging")).toBe(true);
    expect(q(".tl-scrub-time").textContent).toBe("00:06.0");
    moveWindow(1000);
    expect(calls.onSeek).toHaveBeenLastCalledWith(8);
    fireEvent.pointerUp(window);
    expect(container.querySelector(".tl-scrub-time")).toBeNull();
    expect(document.body.classList.contains("tl-dragging")).toBe(false);
  });

  it.each([
    ["the ruler", ".tl-ruler", 1],
    ["a clip", ".tl-clip", 1],
    ["the playhead's knob", ".tl-knob", 0],
  ])("a press on %s seeks first, then holds the playhead until the pointer is up", (_name, selector, pressSeeks) => {
    const order: string[] = [];
    const { q } = mount({
      onSeek: (t) => void order.push(`seek ${t}`),
      onScrub: (held) => void order.push(`scrub ${held}`),
    });
    fireEvent.pointerDown(q(selector), { clientX: 250, button: 0 });
    moveWindow(400);
    fireEvent.pointerUp(window);
    expect(order).toEqual([...(pressSeeks ? ["seek 2.5"] : []), "scrub true", "seek 4", "scrub false"]);
  });

  it("ignores the right button on the background", () => {
    const { q, calls } = mount();
    fireEvent.pointerDown(q(".tl-row"), { clientX: 250, button: 2 });
    expect(calls.onSeek).not.toHaveBeenCalled();
  });

  it("moves a block, snapping to the playhead within 7 px and never with Alt", () => {
    const { container, calls } = mount({ current: 6 });
    fireEvent.pointerDown(block(container, "t1"), { clientX: 550, button: 0 });
    expect(calls.onSelectBlock).toHaveBeenCalledWith("t1");
    expect(calls.onSelectClip).toHaveBeenCalledWith(null);
    // Grabbed 0.5 s in: the start lands 0.05 s from the playhead.
    moveWindow(655);
    expect(calls.onChangeBlock).toHaveBeenLastCalledWith("t1", { start: 6, end: 7.5 });
    expect(container.querySelector<HTMLElement>(".tl-snap")?.style.left).toBe("75%");
    moveWindow(655, { altKey: true });
    const [, change] = calls.onChangeBlock.mock.calls.at(-1)!;
    expect(change.start).toBeCloseTo(6.05, 9);
    expect(container.querySelector(".tl-snap")).toBeNull();
    fireEvent.pointerUp(window);
  });

  it("resizes from an edge without moving the other one", () => {
    const { container, calls } = mount();
    fireEvent.pointerDown(block(container, "z1").querySelector(".edge.r")!, { clientX: 300, button: 0 });
    moveWindow(110);
    expect(calls.onChangeBlock).toHaveBeenLastCalledWith("z1", { end: 1.25 });
    fireEvent.pointerUp(window);
    fireEvent.pointerDown(block(container, "z1").querySelector(".edge.l")!, { clientX: 100, button: 0 });
    moveWindow(-50);
    expect(calls.onChangeBlock).toHaveBeenLastCalledWith("z1", { start: 0 });
    fireEvent.pointerUp(window);
  });

  it("selects and seeks on a clip, and opens its menu on a right click", () => {
    const { container, calls } = mount();
    const clip = container.querySelectorAll<HTMLElement>(".tl-clip")[1];
    fireEvent.pointerDown(clip, { clientX: 500, button: 0 });
    expect(calls.onSelectClip).toHaveBeenLastCalledWith("b");
    expect(calls.onSelectBlock).toHaveBeenLastCalledWith(null);
    expect(calls.onSeek).toHaveBeenLastCalledWith(5);
    fireEvent.pointerUp(window);
    calls.onSeek.mockClear();
    fireEvent.pointerDown(clip, { clientX: 500, button: 2 });
    expect(calls.onSeek).not.toHaveBeenCalled();
    const menu = fireEvent.contextMenu(clip, { clientX: 510, clientY: 300 });
    expect(menu).toBe(false);
    expect(calls.onClipMenu).toHaveBeenCalledWith("b", 510, 300);
  });

  it("selects a hold's section and seeks into it", () => {
    const { q, calls } = mount();
    fireEvent.pointerDown(q(".tl-hold"), { clientX: 700, button: 0 });
    expect(calls.onSelectBlock).toHaveBeenLastCalledWith("s1");
    expect(calls.onSelectClip).toHaveBeenLastCalledWith(null);
    expect(calls.onSeek).toHaveBeenLastCalledWith(7);
    expect(document.body.classList.contains("tl-dragging")).toBe(false);
  });
});

describe("Timeline drags end cleanly", () => {
  const dragTypes = ["pointermove", "pointerup", "pointercancel"];
  function watchWindow() {
    // Listeners by type: one function may listen to both the end and the cancel.
    const live = new Set<string>();
    const ids = new Map<EventListenerOrEventListenerObject, number>();
    const key = (type: string, fn: EventListenerOrEventListenerObject) => {
      if (!ids.has(fn)) ids.set(fn, ids.size);
      return `${type}:${ids.get(fn)}`;
    };
    const add = window.addEventListener.bind(window);
    const remove = window.removeEventListener.bind(window);
    vi.spyOn(window, "addEventListener").mockImplementation((type, fn, opts) => {
      if (dragTypes.includes(type) && fn) live.add(key(type, fn));
      add(type, fn, opts);
    });
    vi.spyOn(window, "removeEventListener").mockImplementation((type, fn, opts) => {
      if (dragTypes.includes(type) && fn) live.delete(key(type, fn));
      remove(type, fn, opts);
    });
    return { live };
  }

  it.each([
    ["pointercancel", () => fireEvent.pointerCancel(window)],
    ["pointerup", () => fireEvent.pointerUp(window)],
  ])("a block drag ended by %s leaves no listener and no tl-dragging", (_name, finish) => {
    const watch = watchWindow();
    const { container, calls } = mount();
    fireEvent.pointerDown(block(container, "z1"), { clientX: 150, button: 0 });
    expect(watch.live.size).toBe(3);
    finish();
    expect(watch.live.size).toBe(0);
    expect(document.body.classList.contains("tl-dragging")).toBe(false);
    moveWindow(400);
    expect(calls.onChangeBlock).not.toHaveBeenCalled();
  });

  it("an unmount mid-drag leaves no listener and no tl-dragging", () => {
    const watch = watchWindow();
    const { q, unmount } = mount();
    fireEvent.pointerDown(q(".tl-ruler"), { clientX: 100, button: 0 });
    expect(watch.live.size).toBe(3);
    unmount();
    expect(watch.live.size).toBe(0);
    expect(document.body.classList.contains("tl-dragging")).toBe(false);
  });
});

describe("Timeline zoom and scrolling", () => {
  const wheel = (el: Element, init: WheelEventInit) => {
    const e = new WheelEvent("wheel", { cancelable: true, bubbles: true, ...init });
    act(() => void el.dispatchEvent(e));
    return e;
  };

  it("zooms with Ctrl + wheel about the pointer and keeps the page from zooming", () => {
    const { q, container } = mount({ current: 0 });
    const e = wheel(q(".tl-scroll"), { ctrlKey: true, deltaY: -100, clientX: 200 });
    expect(e.defaultPrevented).toBe(true);
    expect(container.firstElementChild!.className).toBe("timeline zoomed");
    expect(q(".timeline-stack").style.width).toBe("125%");
    // The time under the pointer (2 s of 8) stays under it.
    const scroll = q(".tl-scroll").scrollLeft;
    expect(((scroll + 200) / (VISIBLE * 1.25)) * 8).toBeCloseTo(2, 9);
    const plain = wheel(q(".tl-scroll"), { deltaY: -100 });
    expect(plain.defaultPrevented).toBe(false);
  });

  it("zoom buttons: limits, tips and Fit", () => {
    const { getByTitle, queryByTitle, q } = mount({ current: 0 });
    expect((getByTitle("Zoom out (Ctrl + wheel)") as HTMLButtonElement).disabled).toBe(true);
    expect(queryByTitle("Fit the whole timeline")).toBeNull();
    for (let i = 0; i < 8; i++) fireEvent.click(getByTitle("Zoom in (Ctrl + wheel)"));
    expect(q(".timeline-stack").style.width).toBe("1200%");
    expect((getByTitle("Zoom in (Ctrl + wheel)") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(getByTitle("Fit the whole timeline"));
    expect(q(".timeline-stack").style.width).toBe("100%");
  });

  it("follows a moving playhead only, so Shift + wheel can look away from a still one", () => {
    const { q, rerender, getByTitle } = mount({ current: 1 });
    fireEvent.click(getByTitle("Zoom in (Ctrl + wheel)"));
    fireEvent.click(getByTitle("Zoom in (Ctrl + wheel)"));
    const scroller = q(".tl-scroll");
    // Zoom 2.25: the stack is 1800 px, 225 px per second.
    rerender({ current: 6 });
    expect(scroller.scrollLeft).toBeCloseTo(6 * 225 - 160, 6);
    wheel(scroller, { shiftKey: true, deltaY: 500 });
    const away = scroller.scrollLeft;
    expect(away).toBeCloseTo(6 * 225 - 160 + 500, 6);
    rerender({ current: 6, selectedClipId: "a" });
    expect(scroller.scrollLeft).toBe(away);
    // A wheel the engine already turned sideways scrolls the same way.
    wheel(scroller, { shiftKey: true, deltaX: -100 });
    expect(scroller.scrollLeft).toBeCloseTo(away - 100, 6);
    rerender({ current: 6.1 });
    expect(scroller.scrollLeft).toBeCloseTo(6.1 * 225 - 160, 6);
  });
});
