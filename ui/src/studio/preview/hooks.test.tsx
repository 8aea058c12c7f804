// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { usePreviewSize, type PreviewSize } from "./hooks";

let resize: (() => void) | null = null;
let queries: { query: string; listeners: Set<() => void> }[] = [];

beforeEach(() => {
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(callback: () => void) {
        resize = callback;
      }
      observe() {}
      disconnect() {
        resize = null;
      }
    },
  );
  vi.stubGlobal("matchMedia", (query: string) => {
    const entry = { query, listeners: new Set<() => void>() };
    queries.push(entry);
    return {
      addEventListener: (_: string, f: () => void) => entry.listeners.add(f),
      removeEventListener: (_: string, f: () => void) => entry.listeners.delete(f),
    };
  });
  vi.stubGlobal("devicePixelRatio", 2);
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  queries = [];
});

function Probe({ aspect, seen }: { aspect: number; seen: (s: PreviewSize) => void }) {
  const area = useRef<HTMLDivElement>(null);
  seen(usePreviewSize(area, aspect));
  return <div ref={area} />;
}

const areaSize = (el: Element, w: number, h: number) => {
  Object.defineProperty(el, "clientWidth", { value: w, configurable: true });
  Object.defineProperty(el, "clientHeight", { value: h, configurable: true });
};

describe("usePreviewSize", () => {
  it("measures the area at once and on resizes, and follows a change of the pixel ratio", () => {
    const sizes: PreviewSize[] = [];
    const original = HTMLElement.prototype;
    Object.defineProperty(original, "clientWidth", { value: 1040, configurable: true });
    Object.defineProperty(original, "clientHeight", { value: 640, configurable: true });
    const { container } = render(<Probe aspect={16 / 9} seen={(s) => sizes.push(s)} />);
    expect(sizes[sizes.length - 1]).toMatchObject({ holder: { w: 1000, h: 562 }, canvas: { w: 2000, h: 1125 }, scale: 0.5 });

    areaSize(container.firstElementChild!, 640, 400);
    act(() => resize!());
    expect(sizes[sizes.length - 1]).toMatchObject({ holder: { w: 600, h: 337 }, canvas: { w: 1200, h: 675 } });

    // The same size again stores nothing new.
    const before = sizes[sizes.length - 1].holder;
    act(() => resize!());
    expect(sizes[sizes.length - 1].holder).toBe(before);

    expect(queries.map((q) => q.query)).toEqual(["(resolution: 2dppx)"]);
    vi.stubGlobal("devicePixelRatio", 1);
    act(() => queries[0].listeners.forEach((f) => f()));
    expect(sizes[sizes.length - 1]).toMatchObject({ canvas: { w: 600, h: 338 }, dpr: 1 });
    // Re-armed on the new ratio, the old query let go.
    expect(queries.map((q) => [q.query, q.listeners.size])).toEqual([
      ["(resolution: 2dppx)", 0],
      ["(resolution: 1dppx)", 1],
    ]);
    delete (original as { clientWidth?: number }).clientWidth;
    delete (original as { clientHeight?: number }).clientHeight;
  });
});
