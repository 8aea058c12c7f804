import { describe, expect, it } from "vitest";
import { presentationShiftSec } from "./mp4";

const edit = (segment_duration: number, media_time: number) => ({
  segment_duration,
  media_time,
  media_rate_integer: 1,
  media_rate_fraction: 0,
});

describe("presentationShiftSec", () => {
  it.each([
    ["no edit list", undefined, 0],
    ["an edit from the media's start", [edit(4000, 0)], 0],
    // x264's B-frames: the first frame composed two frames (at 30 fps, 15360 a second) late.
    ["an edit that takes back the B-frames' delay", [edit(4000, 1024)], -1024 / 15360],
    ["an empty edit before the media", [edit(500, -1), edit(4000, 0)], 0.5],
    ["an empty edit, then one that skips into the media", [edit(250, -1), edit(4000, 7680)], 0.25 - 0.5],
  ])("%s", (_, edits, shiftSec) => {
    expect(presentationShiftSec({ edits, timescale: 15360, movie_timescale: 1000 })).toBeCloseTo(shiftSec, 9);
  });
});
