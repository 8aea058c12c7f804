import { describe, expect, it } from "vitest";
import { annexBToAvc, annexBUnits, avcDecoderConfig } from "./avc";

const list = (units: Uint8Array[]) => units.map((u) => [...u]);

describe("Annex B to MP4", () => {
  it("splits on three- and four-byte start codes, dropping the zero a four-byte code leaves behind", () => {
    const data = new Uint8Array([0, 0, 0, 1, 0x67, 1, 2, 0, 0, 1, 0x68, 3, 0, 0, 0, 1, 0x65, 4, 0, 5]);
    expect(list(annexBUnits(data))).toEqual([
      [0x67, 1, 2],
      [0x68, 3],
      [0x65, 4, 0, 5],
    ]);
    expect(list(annexBUnits(new Uint8Array([1, 2, 3])))).toEqual([]);
  });

  it("length-prefixes every unit but delimiters, and hands out the parameter sets (which stay in the sample)", () => {
    const data = new Uint8Array([
      0, 0, 0, 1, 9, 0xf0, 0, 0, 0, 1, 0x67, 0x64, 0, 0x28, 0, 0, 0, 1, 0x68, 0xee, 0, 0, 1, 6, 7, 0, 0, 1, 0x65, 8, 9,
    ]);
    const { data: sample, sps, pps } = annexBToAvc(data);
    expect([...sample]).toEqual([
      0, 0, 0, 4, 0x67, 0x64, 0, 0x28, 0, 0, 0, 2, 0x68, 0xee, 0, 0, 0, 2, 6, 7, 0, 0, 0, 3, 0x65, 8, 9,
    ]);
    expect([list(sps), list(pps)]).toEqual([[[0x67, 0x64, 0, 0x28]], [[0x68, 0xee]]]);
  });

  it("builds the avcC from the SPS's own profile, constraints and level", () => {
    const sps = new Uint8Array([0x67, 0x42, 0xc0, 0x28, 0xda]);
    const pps = new Uint8Array([0x68, 0xce, 0x3c, 0x80]);
    expect([...avcDecoderConfig([sps], [pps])]).toEqual([1, 0x42, 0xc0, 0x28, 0xff, 0xe1, 0, 5, ...sps, 1, 0, 4, ...pps]);
    expect(() => avcDecoderConfig([], [pps])).toThrow("the video encoder gave no SPS and PPS with its first key frame");
  });
});
