import { describe, expect, it } from "vitest";
import type { PointerTrack } from "../../render/types";
import { receiveTrack, sendTrack } from "./sent";

const MESSAGE_LIMIT_BYTES = 64 * 1024 * 1024;

describe("the drawing track as the engine is sent it", () => {
  it("a smoothed track of a million samples fits one of the program's messages and reads back bit for bit", () => {
    const n = 1_000_000;
    const track: PointerTrack = {
      t: Float64Array.from({ length: n }, (_, i) => i / 120 - 0.25),
      x: Float64Array.from({ length: n }, (_, i) => 960 + 700 * Math.sin(i / 977) + 1e-9 * i),
      y: Float64Array.from({ length: n }, (_, i) => -3.5 + Math.cos(i / 313) * 512.123456789),
      buttons: Uint8Array.from({ length: n }, (_, i) => (i >> 9) & 7),
      clicks: [{ t: 1.5, x: 10.25, y: -2, button: 0 }],
      keys: [{ t: 2, mods: 5, key: "é" }],
    };
    const text = JSON.stringify(sendTrack(track));
    expect(text.length).toBeLessThan(MESSAGE_LIMIT_BYTES * 0.6);
    const back = receiveTrack(JSON.parse(text));
    // Compared byte for byte: the drawers must see the very numbers the studio drew with.
    for (const column of ["t", "x", "y", "buttons"] as const) {
      const want = Buffer.from(track[column].buffer);
      const got = Buffer.from(back[column].buffer);
      expect(got.equals(want), column).toBe(true);
    }
    expect([back.clicks, back.keys]).toEqual([track.clicks, track.keys]);
  });

  it("an empty track stays empty", () => {
    const empty: PointerTrack = {
      t: new Float64Array(),
      x: new Float64Array(),
      y: new Float64Array(),
      buttons: new Uint8Array(),
      clicks: [],
      keys: [],
    };
    expect(receiveTrack(JSON.parse(JSON.stringify(sendTrack(empty))))).toEqual(empty);
  });
});
