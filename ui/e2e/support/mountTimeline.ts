// The studio's timeline mounted on a page outside the studio, re-rendered on demand: a benchmark
// times each playhead update as the editor makes it.
import { createElement } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import "../../src/styles/index.css";
import { Timeline, type TimelineProps } from "../../src/studio/timeline";

export type TimelineContent = Pick<TimelineProps, "duration" | "rows" | "clips" | "holds" | "clicks" | "lanes">;

/** Mounts the timeline into `holder`; answers a render at a playhead time (done when it returns) and the unmount. */
export function mountTimeline(holder: HTMLElement, content: TimelineContent): { render(current: number): void; unmount(): void } {
  const root = createRoot(holder);
  const none = () => {};
  const render = (current: number) =>
    flushSync(() =>
      root.render(
        createElement(Timeline, {
          ...content,
          current,
          selectedId: null,
          selectedClipId: null,
          onSeek: none,
          onSelectBlock: none,
          onSelectClip: none,
          onClipMenu: none,
          onChangeBlock: none,
        }),
      ),
    );
  render(0);
  return { render, unmount: () => root.unmount() };
}
