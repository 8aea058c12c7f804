import { describe, expect, it } from "vitest";
import { sectionDefaults, type Section } from "../model/elements/section";
import { MediaCache, wantedMedia, type MediaElementFactory } from "./mediaCache";

class FakeImage {
  crossOrigin: string | null = null;
  src = "";
  complete = false;
  naturalWidth = 0;
  naturalHeight = 0;
}

class FakeVideo {
  crossOrigin: string | null = null;
  preload = "";
  muted = false;
  loop = true;
  src = "";
  readyState = 0;
  videoWidth = 0;
  videoHeight = 0;
  paused = false;
  loads = 0;
  pause() {
    this.paused = true;
  }
  removeAttribute(name: string) {
    if (name === "src") this.src = "";
  }
  load() {
    this.loads++;
  }
}

function fakes() {
  const made: (FakeImage | FakeVideo)[] = [];
  const factory = {
    image: () => made[made.push(new FakeImage()) - 1],
    video: () => made[made.push(new FakeVideo()) - 1],
  } as unknown as MediaElementFactory;
  return { made, factory };
}

const section = (extra: Partial<Section>): Section => ({ ...sectionDefaults(), id: "s", ...extra });

describe("wantedMedia", () => {
  it("takes each section's media, background picture and logo, and the clip backdrop, once per file", () => {
    const sections = [
      section({
        media: [
          { file: "a.mp4", kind: "video", caption: "" },
          { file: "b.png", kind: "image", caption: "" },
        ],
        bgImage: "bg.jpg",
        logo: "logo.png",
      }),
      section({ media: [{ file: "a.mp4", kind: "video", caption: "" }], logo: "" }),
    ];
    expect(wantedMedia(sections, "vid:loop.webm")).toEqual([
      { file: "a.mp4", kind: "video" },
      { file: "b.png", kind: "image" },
      { file: "bg.jpg", kind: "image" },
      { file: "logo.png", kind: "image" },
      { file: "loop.webm", kind: "video" },
    ]);
    expect(wantedMedia([], "img:/p/x.png")).toEqual([]);
    expect(wantedMedia([], "#101010")).toEqual([]);
  });
});

describe("MediaCache", () => {
  const url = (file: string) => `asset://rec/${file}`;

  it("makes one element per file, videos muted and not looping, both for other origins", () => {
    const { made, factory } = fakes();
    const cache = new MediaCache(url, factory);
    cache.update([
      { file: "a.mp4", kind: "video" },
      { file: "b.png", kind: "image" },
    ]);
    cache.update([
      { file: "a.mp4", kind: "video" },
      { file: "b.png", kind: "image" },
    ]);
    expect(made).toHaveLength(2);
    expect(made[0]).toMatchObject({
      src: "asset://rec/a.mp4",
      crossOrigin: "anonymous",
      preload: "auto",
      muted: true,
      loop: false,
    });
    expect(made[1]).toMatchObject({ src: "asset://rec/b.png", crossOrigin: "anonymous" });
    expect(cache.video("a.mp4")).toBe(made[0]);
    expect(cache.video("b.png")).toBeNull();
  });

  it("releases a video no longer wanted and makes it afresh when wanted again", () => {
    const { made, factory } = fakes();
    const cache = new MediaCache(url, factory);
    cache.update([{ file: "a.mp4", kind: "video" }]);
    const first = made[0] as FakeVideo;
    cache.update([]);
    expect(first).toMatchObject({ paused: true, src: "", loads: 1 });
    expect(cache.files()).toEqual([]);
    expect(cache.get("a.mp4")).toBeUndefined();
    cache.update([{ file: "a.mp4", kind: "video" }]);
    expect(made).toHaveLength(2);
  });

  it("a file wanted as another kind is made again as that kind", () => {
    const { made, factory } = fakes();
    const cache = new MediaCache(url, factory);
    cache.update([{ file: "a.webm", kind: "image" }]);
    cache.update([{ file: "a.webm", kind: "video" }]);
    expect(made.map((m) => m.constructor.name)).toEqual(["FakeImage", "FakeVideo"]);
    expect(cache.video("a.webm")).toBe(made[1]);
  });

  it.each([
    ["a picture still loading", "image", { complete: false, naturalWidth: 0 }, undefined],
    ["a picture complete with no pixels", "image", { complete: true, naturalWidth: 0 }, undefined],
    [
      "a loaded picture: its natural size",
      "image",
      { complete: true, naturalWidth: 640, naturalHeight: 480 },
      { width: 640, height: 480 },
    ],
    ["a video with only its metadata", "video", { readyState: 1, videoWidth: 800, videoHeight: 600 }, undefined],
    [
      "a video with a frame: its size",
      "video",
      { readyState: 2, videoWidth: 800, videoHeight: 600 },
      { width: 800, height: 600 },
    ],
    [
      "a video of unknown size: 1280 × 720",
      "video",
      { readyState: 4, videoWidth: 0, videoHeight: 0 },
      { width: 1280, height: 720 },
    ],
  ] as const)("get: %s", (_, kind, state, size) => {
    const { made, factory } = fakes();
    const cache = new MediaCache(url, factory);
    cache.update([{ file: "f", kind }]);
    Object.assign(made[0], state);
    const got = cache.get("f");
    if (size === undefined) expect(got).toBeUndefined();
    else expect(got).toEqual({ source: made[0], ...size });
  });

  it("clear releases every video", () => {
    const { made, factory } = fakes();
    const cache = new MediaCache(url, factory);
    cache.update([
      { file: "a.mp4", kind: "video" },
      { file: "b.mp4", kind: "video" },
    ]);
    cache.clear();
    expect(made.map((m) => (m as FakeVideo).src)).toEqual(["", ""]);
    expect(cache.files()).toEqual([]);
  });
});
