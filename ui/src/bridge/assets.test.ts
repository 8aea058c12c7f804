import { afterEach, describe, expect, it, vi } from "vitest";
import { convertFileSrc, joinRecordingPath, recordingFileUrl } from "./assets";

describe("joining the recordings folder and a file name", () => {
  it.each([
    ["C:\\Users\\ann\\Videos\\Pelko", "rec-1.mp4", "C:\\Users\\ann\\Videos\\Pelko\\rec-1.mp4"],
    ["/home/ann/Videos/Pelko", "rec-1.mp4", "/home/ann/Videos/Pelko/rec-1.mp4"],
    // One backslash anywhere decides, even in a path that also has forward slashes.
    ["C:/Users/ann\\Videos", "rec-1.mic.wav", "C:/Users/ann\\Videos\\rec-1.mic.wav"],
    ["/home/ann/My Videos/Pelko", "rec-2.webcam.webm", "/home/ann/My Videos/Pelko/rec-2.webcam.webm"],
  ])("%s + %s", (dir, file, joined) => {
    expect(joinRecordingPath(dir, file)).toBe(joined);
  });
});

describe("asset URLs", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ["/home/ann/Videos/Pelko/rec-1.mp4", "/asset//home/ann/Videos/Pelko/rec-1.mp4"],
    ["/home/ann/My Videos/Pelko/a#b?c%.mp4", "/asset//home/ann/My%20Videos/Pelko/a%23b%3Fc%25.mp4"],
    ["/home/ännä/Videos/Pelko/rec-1.mp4", "/asset//home/%C3%A4nn%C3%A4/Videos/Pelko/rec-1.mp4"],
    ["C:\\Users\\ann\\rec-1.mp4", "/asset/C%3A%5CUsers%5Cann%5Crec-1.mp4"],
  ])("%s is served from the program's own address", (path, suffix) => {
    vi.stubGlobal("window", { __PELKO_RUNTIME__: { label: "main", origin: "http://127.0.0.1:4100" } });
    expect(convertFileSrc(path)).toBe(`http://127.0.0.1:4100${suffix}`);
  });

  it("a recording file's URL encodes the joined path", () => {
    vi.stubGlobal("window", { __PELKO_RUNTIME__: { label: "main", origin: "http://127.0.0.1:4100" } });
    expect(recordingFileUrl("/v/Pelko", "rec 1.mp4")).toBe("http://127.0.0.1:4100/asset//v/Pelko/rec%201.mp4");
  });
});
