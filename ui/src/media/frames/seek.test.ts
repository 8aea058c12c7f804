import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pickFrameSource } from "./pick";
import { SeekFrameSource, seekVideo } from "./seek";
import type { DecodePlatform } from "./types";

class FakeVideo extends EventTarget {
  duration = 10;
  videoWidth = 1920;
  videoHeight = 1080;
  seeks: number[] = [];
  private time = 0;
  /** How a seek ends: with "seeked", with "error", or never. */
  lands: "seeked" | "error" | "never" = "seeked";
  get currentTime() {
    return this.time;
  }
  set currentTime(t: number) {
    this.time = t;
    this.seeks.push(t);
    if (this.lands !== "never") queueMicrotask(() => this.dispatchEvent(new Event(this.lands)));
  }
  listeners = 0;
  addEventListener(...args: Parameters<EventTarget["addEventListener"]>) {
    this.listeners++;
    super.addEventListener(...args);
  }
  removeEventListener(...args: Parameters<EventTarget["removeEventListener"]>) {
    this.listeners--;
    super.removeEventListener(...args);
  }
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("seekVideo", () => {
  it.each([
    ["lands on seeked", "seeked" as const, null],
    ["fails on the element's error", "error" as const, "video seek failed"],
  ])("%s, removing both listeners", async (_name, lands, message) => {
    const video = Object.assign(new FakeVideo(), { lands });
    const seek = seekVideo(video, 3);
    if (message) await expect(seek).rejects.toThrow(message);
    else await expect(seek).resolves.toBeUndefined();
    expect(video.seeks).toEqual([3]);
    expect(video.listeners).toBe(0);
  });

  it("gives up on an element that never lands after its timeout", async () => {
    const video = Object.assign(new FakeVideo(), { lands: "never" as const });
    const seek = seekVideo(video, 3, { timeoutMs: 500 });
    const failed = expect(seek).rejects.toThrow("video seek failed");
    await vi.advanceTimersByTimeAsync(499);
    expect(video.listeners).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
    expect(video.listeners).toBe(0);
  });

  it("fails with cancelled on the caller's cancel, before or during the seek", async () => {
    const video = Object.assign(new FakeVideo(), { lands: "never" as const });
    const cancel = new AbortController();
    const seek = seekVideo(video, 3, { signal: cancel.signal });
    cancel.abort();
    await expect(seek).rejects.toThrow("cancelled");
    expect(video.listeners).toBe(0);
    await expect(seekVideo(video, 4, { signal: cancel.signal })).rejects.toThrow("cancelled");
    expect(video.seeks).toEqual([3]);
  });
});

describe("SeekFrameSource", () => {
  it.each([
    ["seeks every frame with tolerance 0", 0, 2, [4.5, 4.5, 12], [4.5, 4.5, 9.999]],
    ["within its tolerance it does not seek", 0.5, 4.2, [4.5, -1], [0]],
    ["outside its tolerance it seeks", 0.1, 4.2, [4.5], [4.5]],
  ])("%s", async (_name, tolerance, from, asks, seeks) => {
    const video = new FakeVideo();
    video.currentTime = from;
    video.seeks = [];
    const source = new SeekFrameSource(video, tolerance);
    for (const t of asks) expect(await source.at(t)).toBe(video);
    expect(video.seeks).toEqual(seeks);
  });

  it("reports 1 × 1 until the element knows its size", () => {
    const video = Object.assign(new FakeVideo(), { videoWidth: 0, videoHeight: 0 });
    const source = new SeekFrameSource(video);
    expect([source.kind, source.width, source.height]).toEqual(["seek", 1, 1]);
  });
});

describe("pickFrameSource", () => {
  it("seeks, with the reason logged, when the decoding source cannot open", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const platform = { fetch: vi.fn() } as unknown as DecodePlatform;
    const source = await pickFrameSource(new FakeVideo(), "http://host/rec.mp4", platform);
    expect(source.kind).toBe("seek");
    expect(platform.fetch).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledWith(
      "[export] sequential decode unavailable, seeking instead:",
      "WebCodecs VideoDecoder is not available",
    );
    warn.mockRestore();
  });

  it("seeks without trying when there is no URL", async () => {
    expect((await pickFrameSource(new FakeVideo(), null)).kind).toBe("seek");
  });
});
