import { describe, expect, it } from "vitest";
import { PieceStream, slices } from "./pieces";

const bytes = (from: number, n: number) => Uint8Array.from({ length: n }, (_, i) => (from + i) & 0xff);

describe("PieceStream", () => {
  it("cuts the bytes into whole pieces in order, the last one short", async () => {
    const stream = new PieceStream(4, 8);
    stream.write(bytes(0, 3), 0);
    stream.write(bytes(3, 6), 3);
    stream.end();
    const got: number[][] = [];
    for await (const piece of stream.pieces()) got.push([...piece]);
    expect(got).toEqual([[0, 1, 2, 3], [4, 5, 6, 7], [8]]);
    expect(stream.written).toBe(9);
  });

  it("bytes anywhere but where the last ended fail the stream", async () => {
    const stream = new PieceStream(4, 8);
    stream.write(bytes(0, 4), 0);
    stream.write(bytes(0, 2), 2);
    const reader = stream.pieces();
    await expect(reader.next()).rejects.toThrow("export stream out of order: 2 written where 4 was due");
    await expect(stream.room()).rejects.toThrow("out of order");
  });

  it("the maker waits while four pieces are unsent, and goes on as the sink takes them", async () => {
    const stream = new PieceStream(2, 4);
    stream.write(bytes(0, 8), 0);
    let roomy = false;
    const waiting = stream.room().then(() => (roomy = true));
    await Promise.resolve();
    expect([stream.unsent, roomy]).toEqual([4, false]);
    const reader = stream.pieces();
    await reader.next(); // being sent: still unsent
    await Promise.resolve();
    expect(roomy).toBe(false);
    await reader.next(); // the first is through
    await waiting;
    expect(stream.unsent).toBe(3);
  });
});

describe("slices", () => {
  it("a whole file as views of at most the piece size", () => {
    const buffer = bytes(0, 10).buffer;
    expect([...slices(buffer, 4)].map((s) => [s.byteOffset, s.byteLength])).toEqual([
      [0, 4],
      [4, 4],
      [8, 2],
    ]);
  });
});
