// Ranged reads of the recording's asset URL. A read from a position other than 0 must be answered
// with 206: a server that sends the whole file from byte 0 instead would have its bytes appended
// at the wrong file position.
import type { DecodePlatform } from "./types";

const MP4_BOXES = new Set(["ftyp", "moov", "mdat", "free", "skip", "wide"]);

export const RANGE_REFUSED = "the media source does not support range requests";

export function couldNotRead(url: string, status: number | string): Error {
  return new Error(`could not read ${url} (${status})`);
}

/** Bytes from `from` to the end, with an optional abort signal; checked as said above. */
export async function fetchFrom(platform: DecodePlatform, url: string, from: number, signal?: AbortSignal): Promise<Response> {
  const headers: Record<string, string> = from > 0 ? { Range: `bytes=${from}-` } : {};
  return platform.fetch(url, { headers, cache: "no-store", signal });
}

export function checkBody(url: string, from: number, response: Response): ReadableStream<Uint8Array> {
  if (!response.ok || !response.body) {
    void response.body?.cancel().catch(() => {});
    throw couldNotRead(url, response.status);
  }
  if (from > 0 && response.status !== 206) {
    void response.body.cancel().catch(() => {});
    throw new Error(RANGE_REFUSED);
  }
  return response.body;
}

/** The file's size from a response, or 0 when it does not tell. */
export function sizeFrom(response: Response): number {
  const range = /\/(\d+)\s*$/.exec(response.headers.get("content-range") ?? "");
  if (range) return Number(range[1]);
  if (response.status === 200) {
    const length = Number(response.headers.get("content-length"));
    if (Number.isFinite(length) && length > 0) return length;
  }
  return 0;
}

/** The first 12 bytes must be answered as a range and name an MP4 box at bytes 4 to 7. */
export async function checkMp4Head(platform: DecodePlatform, url: string): Promise<void> {
  const response = await platform.fetch(url, { headers: { Range: "bytes=0-11" }, cache: "no-store" });
  if (!response.ok || !response.body) {
    void response.body?.cancel().catch(() => {});
    throw couldNotRead(url, response.status);
  }
  const reader = response.body.getReader();
  if (response.status !== 206) {
    void reader.cancel().catch(() => {});
    throw new Error(RANGE_REFUSED);
  }
  const head = new Uint8Array(12);
  let got = 0;
  try {
    while (got < 12) {
      const { done, value } = await reader.read();
      if (done) break;
      const take = Math.min(value.byteLength, 12 - got);
      head.set(value.subarray(0, take), got);
      got += take;
    }
  } finally {
    void reader.cancel().catch(() => {});
  }
  const type = String.fromCharCode(...head.subarray(4, 8));
  if (got < 8 || !MP4_BOXES.has(type)) throw new Error("not an MP4 file");
}
