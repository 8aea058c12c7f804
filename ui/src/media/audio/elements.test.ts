import { describe, expect, it, vi } from "vitest";
import { mediaDuration, syncMediaElement } from "./elements";

class FakeElement extends EventTarget {
  currentTime = 0;
  playbackRate = 1;
  preservesPitch = false;
  paused = true;
  duration = 10;
  seeks: number[] = [];
  refuse = false;
  play = vi.fn(() => {
    if (this.refuse) return Promise.reject(new Error("NotAllowedError"));
    this.paused = false;
    return Promise.resolve();
  });
  pause = vi.fn(() => {
    this.paused = true;
  });
}
function element(init: Partial<FakeElement> = {}) {
  const el = Object.assign(new FakeElement(), init);
  let time = el.currentTime;
  Object.defineProperty(el, "currentTime", {
    get: () => time,
    set: (v: number) => {
      el.seeks.push(v);
      time = v;
    },
  });
  return el;
}

describe("syncMediaElement", () => {
  it.each([
    // name, element time, playhead, layer start, playing, enabled → seeks, paused after
    ["0.2 s of drift is left alone", 4.8, 5, 0, true, true, [], false],
    ["0.3 s of drift is moved", 4.7, 5, 0, true, true, [5], false],
    ["a layer that came first plays from its offset", 0, 0, -0.5, true, true, [0.5], false],
    ["before the layer starts it waits paused", 0, 1, 2, true, true, [], true],
    ["after its end it pauses", 3, 12, 0, true, true, [], true],
    ["disabled, it pauses and is not moved", 0, 5, 0, true, false, [], true],
    ["stopped playhead: paused and moved to the playhead", 1, 5, 0, false, true, [5], true],
    ["stopped playhead within the drift: left", 4.9, 5, 0, false, true, [], true],
  ])("%s", (_name, time, t, start, playing, enabled, seeks, paused) => {
    const el = element({ currentTime: time, paused: !playing || !enabled ? false : true });
    syncMediaElement(el, t, start, playing, enabled);
    expect(el.seeks).toEqual(seeks);
    expect(el.paused).toBe(paused);
  });

  it("plays at the clip's rate with the pitch kept, and a refused play leaves it paused", async () => {
    const el = element({ refuse: true });
    syncMediaElement(el, 1, 0, true, true, 2);
    expect([el.playbackRate, el.preservesPitch]).toEqual([2, true]);
    await Promise.resolve();
    expect(el.paused).toBe(true);
    expect(el.play).toHaveBeenCalledTimes(1);
  });

  it("has no end while the duration is unknown", () => {
    const el = element({ duration: Infinity, currentTime: 500 });
    syncMediaElement(el, 500, 0, true, true);
    expect(el.paused).toBe(false);
  });
});

describe("mediaDuration", () => {
  it("answers a stated duration at once", async () => {
    const el = element({ duration: 7.5 });
    await expect(mediaDuration(el)).resolves.toBe(7.5);
    expect(el.seeks).toEqual([]);
  });

  it.each([
    ["the far seek reveals it", "seeked", 12.25, 12.25],
    ["a seek that lands with no length gives 0", "seeked", Infinity, 0],
    ["an unreadable file gives 0", "error", NaN, 0],
  ])("an unstated duration: %s", async (_name, event, found, answer) => {
    const el = element({ duration: Infinity });
    const measured = mediaDuration(el);
    expect(el.seeks).toEqual([10_000_000]);
    el.duration = found;
    el.dispatchEvent(new Event(event));
    await expect(measured).resolves.toBe(answer);
    expect(el.seeks).toEqual([10_000_000, 0]);
    // The listeners are gone: a later seek changes nothing.
    el.dispatchEvent(new Event("seeked"));
    expect(el.seeks).toHaveLength(2);
  });
});
