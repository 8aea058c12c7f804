import { describe, expect, it } from "vitest";
import { HandBackChoice, type HandBack } from "./handBack";

// Runs frames through the choice as the composer does: frame i is sent `inFlight` frames before it
// is taken, and taking it costs what `costMs` says for the way it went (and the index).
function runFrames(
  choice: HandBackChoice,
  inFlight: number,
  frames: number,
  costMs: (way: HandBack, index: number) => number,
  onTaken: (way: HandBack) => void = () => {},
): HandBack[] {
  const ways: HandBack[] = [];
  let nowMs = 0;
  for (let i = 0; i <= inFlight && i < frames; i++) ways.push(choice.wayFor(i));
  for (let i = 0; i < frames; i++) {
    nowMs += costMs(ways[i], i);
    choice.taken(i, nowMs);
    onTaken(ways[i]);
    if (i + inFlight + 1 < frames) ways.push(choice.wayFor(i + inFlight + 1));
  }
  return ways;
}

describe("HandBackChoice", () => {
  it.each([
    ["pixels cost the loop less", { bitmap: 120, pixels: 20 }, "pixels"],
    ["bitmaps cost the loop less", { bitmap: 15, pixels: 25 }, "bitmap"],
  ] as const)("%s: both are timed, then the faster is the only way", (_, cost, faster) => {
    const choice = new HandBackChoice(2);
    const ways = runFrames(choice, 2, 120, (way) => cost[way]);
    expect(choice.settled).toBe(faster);
    expect(ways.slice(0, 10).every((w) => w === "bitmap")).toBe(true);
    expect(ways).toContain("pixels");
    expect(ways.slice(-40).every((w) => w === faster)).toBe(true);
  });

  it("does not time the frames still in flight from the other way", () => {
    // After the switch the bitmap frames already sent come back late and slow the first takes;
    // counted as the pixels' time they would make the slower way win.
    const choice = new HandBackChoice(4);
    let switchedAt: number | null = null;
    const ways = runFrames(choice, 4, 150, (way, i) => {
      if (way === "pixels" && switchedAt === null) switchedAt = i;
      if (switchedAt !== null && i < switchedAt + 5) return 400;
      return way === "bitmap" ? 40 : 30;
    });
    expect(switchedAt).not.toBeNull();
    expect(choice.settled).toBe("pixels");
    expect(ways.at(-1)).toBe("pixels");
  });

  it("goes back to bitmaps for good once a worker could not read its pixels", () => {
    const choice = new HandBackChoice(2);
    let failed = false;
    const ways = runFrames(
      choice,
      2,
      100,
      (way) => (way === "bitmap" ? 100 : 10),
      (way) => {
        if (!failed && way === "pixels") {
          failed = true;
          choice.pixelsFailed();
        }
      },
    );
    expect(failed).toBe(true);
    expect(choice.settled).toBe("bitmap");
    const firstPixels = ways.indexOf("pixels");
    expect(ways.slice(firstPixels + 4).every((w) => w === "bitmap")).toBe(true);
  });

  it.each(["bitmap", "pixels"] as const)("keeps a way settled beforehand (%s) and times nothing", (way) => {
    const choice = new HandBackChoice(2, way);
    const ways = runFrames(choice, 2, 80, (w) => (w === way ? 500 : 1));
    expect(new Set(ways)).toEqual(new Set([way]));
    expect(choice.settled).toBe(way);
  });

  it("an export too short to time both ways stays with bitmaps", () => {
    const choice = new HandBackChoice(2);
    const ways = runFrames(choice, 2, 15, (way) => (way === "bitmap" ? 100 : 1));
    expect(new Set(ways)).toEqual(new Set(["bitmap"]));
    expect(choice.settled).toBeNull();
  });
});
