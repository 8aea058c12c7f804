import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { displayName, formatDuration, formatRelativeDate, formatShortDate, formatSize, resetDateFormats } from "./format";

// Dates in one locale and zone, whatever the machine's: Berlin has both daylight-saving changes.
const ZONE = "Europe/Berlin";
const savedTz = process.env.TZ;
beforeAll(() => {
  process.env.TZ = ZONE;
  const Base = Intl.DateTimeFormat;
  class Pinned extends Base {
    constructor(_locale?: string | string[], options?: Intl.DateTimeFormatOptions) {
      super("en-GB", { ...options, timeZone: ZONE });
    }
  }
  vi.stubGlobal("Intl", { ...Intl, DateTimeFormat: Pinned });
  resetDateFormats();
});
afterAll(() => {
  vi.unstubAllGlobals();
  process.env.TZ = savedTz;
  resetDateFormats();
});

const at = (text: string) => new Date(text).getTime();

describe("formatDuration", () => {
  it.each([
    [0, "0:00"],
    [59_499, "0:59"],
    [59_500, "1:00"],
    [605_000, "10:05"],
    [3_599_400, "59:59"],
    [3_600_000, "1:00:00"],
    [36_061_000, "10:01:01"],
  ])("%d ms is %s", (ms, text) => expect(formatDuration(ms)).toBe(text));
});

describe("formatSize", () => {
  const MiB = 1024 * 1024;
  it.each([
    [0, ""],
    [Number.NaN, ""],
    [Number.POSITIVE_INFINITY, ""],
    [undefined, ""],
    [100, "1 KB"],
    [512, "1 KB"],
    [1023 * 1024, "1023 KB"],
    [MiB, "1.0 MB"],
    [5 * MiB, "5.0 MB"],
    [99.94 * MiB, "99.9 MB"],
    [150 * MiB, "150 MB"],
    [1023.6 * MiB, "1024 MB"],
    [2 * 1024 * MiB, "2.00 GB"],
  ])("%s bytes is %j", (bytes, text) => expect(formatSize(bytes)).toBe(text));
});

describe("dates", () => {
  it("the short date has the short month, the day and a two-digit clock", () => {
    expect(formatShortDate(at("2026-03-05T07:04:00+01:00"))).toBe("5 Mar, 07:04");
  });

  it.each([
    ["same day, early", "2026-06-10T00:00:00+02:00", "2026-06-10T23:30:00+02:00", "Today, 00:00"],
    ["23:59 yesterday", "2026-06-09T23:59:00+02:00", "2026-06-10T00:01:00+02:00", "Yesterday, 23:59"],
    ["two days ago", "2026-06-08T23:59:00+02:00", "2026-06-10T00:01:00+02:00", "8 Jun, 23:59"],
    // The spring day has 23 hours, the autumn day 25: days are counted on the calendar.
    ["before the spring change", "2026-03-28T23:59:00+01:00", "2026-03-29T23:30:00+02:00", "Yesterday, 23:59"],
    ["25 hours before, across autumn", "2026-10-25T00:05:00+02:00", "2026-10-26T00:10:00+01:00", "Yesterday, 00:05"],
    ["the year before", "2025-12-31T22:00:00+01:00", "2026-01-01T09:00:00+01:00", "Yesterday, 22:00"],
  ])("%s", (_case, when, now, text) => expect(formatRelativeDate(at(when), at(now))).toBe(text));

  it.each([
    [{ name: "  Demo take ", startedAtMs: 0 }, "Demo take"],
    [{ name: "   ", startedAtMs: at("2026-03-05T07:04:00+01:00") }, "Recording · 5 Mar, 07:04"],
    [{ startedAtMs: at("2026-03-05T07:04:00+01:00") }, "Recording · 5 Mar, 07:04"],
  ])("displayName of %j", (entry, text) => expect(displayName(entry)).toBe(text));
});
