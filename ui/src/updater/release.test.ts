import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { RELEASE_KEY, checkRelease, knownRelease, onKnownRelease, resetKnownRelease, type ReleaseEnv } from "./release";

const HOUR = 3_600_000;
const NOW = 1_800_000_000_000;

interface Call {
  url: string;
  init: RequestInit;
}

function world(answer: () => Promise<Response> | Response) {
  const items = new Map<string, string>();
  const calls: Call[] = [];
  const env: ReleaseEnv = {
    fetch: async (url, init) => {
      calls.push({ url: String(url), init: init ?? {} });
      return answer();
    },
    storage: () => ({ getItem: (k) => items.get(k) ?? null, setItem: (k, v) => void items.set(k, v) }),
    now: () => NOW,
    baseUrl: "https://site.test",
  };
  const store = (record: unknown) => items.set(RELEASE_KEY, JSON.stringify(record));
  const stored = () => JSON.parse(items.get(RELEASE_KEY) ?? "null");
  return { env, calls, store, stored, items };
}

const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });
const release = (version: string) => ({ release: { version, url: "https://site.test/d", notes: "Fixes" } });

let seen: (string | null)[] = [];
beforeEach(() => {
  resetKnownRelease();
  seen = [];
  onKnownRelease((r) => seen.push(r?.version ?? null));
});
afterEach(() => resetKnownRelease());

describe("checkRelease", () => {
  it("asks the site without the browser's cache and stores what it says", async () => {
    const w = world(() => json(release("1.2.0")));
    await checkRelease(w.env);
    expect(w.calls).toHaveLength(1);
    expect(w.calls[0].url).toBe("https://site.test/api/release");
    expect(w.calls[0].init.cache).toBe("no-store");
    expect(w.calls[0].init.headers).toEqual({ Accept: "application/json" });
    expect(w.calls[0].init.signal).toBeInstanceOf(AbortSignal);
    expect(w.stored()).toEqual({ at: NOW, version: "1.2.0", url: "https://site.test/d", notes: "Fixes" });
    expect(knownRelease()).toEqual({ version: "1.2.0", url: "https://site.test/d", notes: "Fixes" });
    expect(seen).toEqual(["1.2.0"]);
  });

  it.each([
    ["23 hours old: applied, no request", NOW - 23 * HOUR, 0, "1.1.0"],
    ["25 hours old: applied, then refreshed", NOW - 25 * HOUR, 1, "1.3.0"],
    ["an hour in the future: stale, refreshed", NOW + HOUR, 1, "1.3.0"],
  ])("a stored record %s", async (_case, at, requests, after) => {
    const w = world(() => json(release("1.3.0")));
    w.store({ at, version: "1.1.0", url: "", notes: "" });
    await checkRelease(w.env);
    expect(w.calls).toHaveLength(requests);
    expect(seen[0]).toBe("1.1.0");
    expect(knownRelease()?.version).toBe(after);
  });

  it.each([
    ["no release", {}],
    ["a release of null", { release: null }],
    ["fields that are not texts", { release: { version: 2, url: ["x"], notes: { a: 1 } } }],
  ])("an answer with %s stores empty texts and clears the update", async (_case, body) => {
    const w = world(() => json(body));
    w.store({ at: NOW - 30 * HOUR, version: "1.5.0", url: "u", notes: "n" });
    await checkRelease(w.env);
    expect(w.stored()).toEqual({ at: NOW, version: "", url: "", notes: "" });
    expect(knownRelease()).toBeNull();
    expect(seen).toEqual(["1.5.0", null]);
  });

  it.each([
    ["a failed answer", () => json(release("9.0.0"), 503)],
    ["no network", () => Promise.reject(new TypeError("Failed to fetch"))],
    ["a body that is not JSON", () => new Response("<html>", { status: 200 })],
  ])("%s is silent and stores nothing", async (_case, answer) => {
    const w = world(answer);
    await expect(checkRelease(w.env)).resolves.toBeUndefined();
    expect(w.items.has(RELEASE_KEY)).toBe(false);
    expect(knownRelease()).toBeNull();
  });

  it.each([
    ["the same version", "1.0.0"],
    ["an older one", "0.9.0"],
    ["a pre-release of it", "1.0.0-beta"],
  ])("a release of %s is not offered", async (_case, version) => {
    const w = world(() => json(release(version)));
    await checkRelease(w.env);
    expect(w.stored().version).toBe(version);
    expect(knownRelease()).toBeNull();
  });

  it.each([["not json"], [JSON.stringify({ at: "yesterday", version: "2.0.0" })], [JSON.stringify([1])]])(
    "an unusable stored record %j is refreshed",
    async (text) => {
      const w = world(() => json(release("1.0.1")));
      w.items.set(RELEASE_KEY, text);
      await checkRelease(w.env);
      expect(w.calls).toHaveLength(1);
      expect(knownRelease()?.version).toBe("1.0.1");
    },
  );
});
