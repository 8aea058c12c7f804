import { describe, expect, it, vi } from "vitest";
import { checkMp4Head, sizeFrom } from "./fetching";
import type { DecodePlatform } from "./types";

// A body that notes how many chunks were pulled from it and whether it was cancelled.
function body(chunks: Uint8Array[]) {
  const seen = { pulled: 0, cancelled: false };
  const stream = new ReadableStream<Uint8Array>(
    {
      pull(controller) {
        const next = chunks[seen.pulled++];
        if (next) controller.enqueue(next);
        else controller.close();
      },
      cancel() {
        seen.cancelled = true;
      },
    },
    { highWaterMark: 0 },
  );
  return { stream, seen };
}
const ascii = (s: string) => new TextEncoder().encode(s);

describe("checkMp4Head", () => {
  it.each([
    ["an MP4 head", 206, [ascii("\0\0\0\x20ftypisom")], null],
    ["a head split over chunks", 206, [ascii("\0\0\0"), ascii("\x08mo"), ascii("ov\0\0\0\0")], null],
    ["a media-data head", 206, [ascii("\0\0\0\0mdat\0\0\0\0")], null],
    [
      "a WebM head",
      206,
      [new Uint8Array([0x1a, 0x45, 0xdf, 0xa3, 0x9f, 0x42, 0x86, 0x81, 1, 0x42, 0xf7, 0x81])],
      "not an MP4 file",
    ],
    ["fewer than 8 bytes", 206, [ascii("\0\0\0\x20fty")], "not an MP4 file"],
    ["an empty file", 206, [], "not an MP4 file"],
    [
      "a range answered with the whole file",
      200,
      [ascii("\0\0\0\x20ftypisom"), new Uint8Array(1 << 20)],
      "the media source does not support range requests",
    ],
    ["a missing file", 404, [ascii("not found")], "could not read http://host/a.mp4 (404)"],
  ] as const)("%s", async (_name, status, chunks, message) => {
    const { stream, seen } = body([...chunks]);
    const fetch = vi.fn(async () => new Response(stream, { status }));
    const check = checkMp4Head({ fetch } as unknown as DecodePlatform, "http://host/a.mp4");
    if (message) await expect(check).rejects.toThrow(message);
    else await expect(check).resolves.toBeUndefined();
    expect(fetch).toHaveBeenCalledWith("http://host/a.mp4", { headers: { Range: "bytes=0-11" }, cache: "no-store" });
    // Nothing is read past the 12 bytes, a refused answer is not read at all, and a body not
    // read to its end is cancelled.
    if (status !== 206) expect(seen.pulled).toBe(0);
    const readToEnd = seen.pulled > chunks.length;
    expect(seen.cancelled || readToEnd).toBe(true);
  });
});

describe("sizeFrom", () => {
  it.each([
    ["a partial answer's content range", 206, { "content-range": "bytes 0-11/123456", "content-length": "12" }, 123456],
    ["a refused range's content range", 416, { "content-range": "bytes */500" }, 500],
    ["a whole answer's length", 200, { "content-length": "99" }, 99],
    ["a partial answer without a range: unknown", 206, { "content-length": "12" }, 0],
    ["no length: unknown", 200, {}, 0],
    ["a zero length: unknown", 200, { "content-length": "0" }, 0],
  ])("%s", (_name, status, headers, size) => {
    expect(sizeFrom(new Response(status === 416 ? null : "", { status, headers }))).toBe(size);
  });
});
