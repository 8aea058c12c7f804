import { describe, expect, it } from "vitest";
import { recordingEntry } from "../testing/recordings";
import { formatShortDate } from "./format";
import { libraryTotals, visibleRecordings } from "./list";

const DAY = 86_400_000;
const now = Date.now();
const a = recordingEntry(now - 3 * DAY, { name: "Zebra walkthrough", durationMs: 5_000, sizeBytes: 100 });
const b = recordingEntry(now - 60_000, { durationMs: 90_000 });
const c = recordingEntry(now - 10 * DAY, { name: "alpha setup", durationMs: 30_000 });
const all = [a, b, c];
const ids = (list: { id: string }[]) => list.map((e) => e.id);

describe("visibleRecordings", () => {
  it.each([
    ["newest", [b, a, c]],
    ["oldest", [c, a, b]],
    ["longest", [b, c, a]],
    ["name", [c, b, a]],
    ["anything else", [b, a, c]],
  ])("sorts by %s", (sort, order) => expect(ids(visibleRecordings(all, "", sort))).toEqual(ids(order)));

  it.each([
    ["  ZEBRA ", [a]],
    ["setup", [c]],
    // A recording of a minute ago reads "Today, …" on its tile; the search looks at names and dates only.
    ["today", []],
    ["recording ·", [b]],
    ["no such take", []],
  ])("searching %j", (search, kept) => expect(ids(visibleRecordings(all, search, "newest"))).toEqual(ids(kept)));

  it("finds a recording by its short date", () => {
    const date = formatShortDate(c.startedAtMs);
    expect(ids(visibleRecordings(all, date.toUpperCase(), "newest"))).toEqual(ids([c]));
  });

  it("leaves the list it was given in its order", () => {
    const list = [a, b, c];
    visibleRecordings(list, "", "oldest");
    expect(list).toEqual([a, b, c]);
  });
});

it("totals count every recording, a missing size as nothing", () => {
  const noSize = recordingEntry(now, { durationMs: 1_000, sizeBytes: undefined as unknown as number });
  expect(libraryTotals([...all, noSize])).toEqual({
    sizeBytes: 100 + 2 * 5 * 1024 * 1024,
    durationMs: 5_000 + 90_000 + 30_000 + 1_000,
  });
});
