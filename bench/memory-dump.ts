// The browser's own account of where its memory is, taken while a page runs: memory-infra dumps
// requested over the browser's DevTools session at chosen times, each printed as its largest
// allocator dumps by process (sizes as the allocators report them: a parent holds its children,
// and memory shared between processes or allocators is counted in each).
import type { Browser } from "@playwright/test";
import { writeFile } from "node:fs/promises";

interface TraceEvent {
  ph: string;
  pid: number;
  name: string;
  ts: number;
  args?: {
    name?: string;
    labels?: string;
    dumps?: {
      allocators?: Record<
        string,
        { attrs?: Record<string, { value: string }> }
      >;
    };
  };
}

const MB = 1024 ** 2;
// Dumps below this are left out of the listing.
const SHOWN_BYTES = 8 * MB;
const DEPTH = 4;

/** The name with its instance ids (addresses, numbers, tokens) as "*", so that like dumps add up. */
const kindOf = (name: string) =>
  name
    .split("/")
    .slice(0, DEPTH)
    .map((part) =>
      part
        .replace(/0x[0-9a-f]+/gi, "*")
        .replace(/\b[0-9a-f]{12,}\b/gi, "*")
        .replace(/\d{3,}/g, "*"),
    )
    .join("/");

/** A process's name as the trace gives it, or its --type where that is its command line. */
const processName = (name = "process") =>
  name.includes(" --")
    ? (/--type=([\w-]+)/.exec(name)?.[1] ?? "process")
    : name;

const sizeOf = (dump: { attrs?: Record<string, { value: string }> }) =>
  dump.attrs?.size ? parseInt(dump.attrs.size.value, 16) : 0;

/** Each dump's processes, their largest allocators first. */
function describe(events: TraceEvent[], startedUs: number): string[] {
  const names = new Map<number, string>();
  for (const e of events)
    if (e.ph === "M" && e.name === "process_name" && e.args?.name)
      names.set(e.pid, e.args.name);
    else if (e.ph === "M" && e.name === "process_labels" && e.args?.labels)
      names.set(e.pid, `${names.get(e.pid) ?? ""} ${e.args.labels}`.trim());
  const dumps = events.filter((e) => e.ph === "v" && e.args?.dumps?.allocators);
  const times = [...new Set(dumps.map((e) => e.ts))].sort((a, b) => a - b);
  const out: string[] = [];
  // The dumps of one request come from each process within a few ms of each other.
  const groups: TraceEvent[][] = [];
  for (const t of times) {
    const near = groups.find((g) => Math.abs(g[0].ts - t) < 2_000_000);
    const these = dumps.filter((e) => e.ts === t);
    if (near) near.push(...these);
    else groups.push(these);
  }
  for (const group of groups) {
    const at = ((group[0].ts - startedUs) / 1e6).toFixed(1);
    out.push(`  memory dump   at ${at} s:`);
    for (const e of group) {
      const kinds = new Map<
        string,
        { bytes: number; sizes: Map<number, number> }
      >();
      for (const [name, dump] of Object.entries(e.args!.dumps!.allocators!)) {
        // A dump's size is its children's and more: only the instances themselves are added.
        // "__" names stand for memory another dump owns.
        if (name.split("/").length > DEPTH || name.includes("/__")) continue;
        const kind = kindOf(name);
        const k = kinds.get(kind) ?? { bytes: 0, sizes: new Map() };
        const bytes = sizeOf(dump);
        k.bytes += bytes;
        k.sizes.set(bytes, (k.sizes.get(bytes) ?? 0) + 1);
        kinds.set(kind, k);
      }
      // Each allocator's total, then the groups of like instances within them.
      const big = ([, k]: [string, { bytes: number }]) =>
        k.bytes >= SHOWN_BYTES;
      const totals = [...kinds]
        .filter(([kind, k]) => !kind.includes("/") && big([kind, k]))
        .sort((a, b) => b[1].bytes - a[1].bytes);
      if (totals.length === 0) continue;
      const groups = [...kinds]
        .filter(([kind, k]) => kind.includes("*") && big([kind, k]))
        .sort((a, b) => b[1].bytes - a[1].bytes)
        .slice(0, 12);
      // Instances of one size, the most memory first: "46 x 11.2".
      const bySize = (sizes: Map<number, number>) =>
        [...sizes]
          .filter(([bytes, n]) => bytes * n >= SHOWN_BYTES)
          .sort((a, b) => b[0] * b[1] - a[0] * a[1])
          .slice(0, 3)
          .map(([bytes, n]) => `${n} x ${(bytes / MB).toFixed(1)}`)
          .join(", ");
      const mb = (bytes: number) => (bytes / MB).toFixed(0);
      out.push(
        `                ${processName(names.get(e.pid))} ${e.pid}: ${totals.map(([kind, k]) => `${kind} ${mb(k.bytes)}`).join(", ")}`,
      );
      if (groups.length > 0)
        out.push(
          `                  of which ${groups.map(([kind, k]) => `${kind} ${mb(k.bytes)} (${bySize(k.sizes)})`).join(", ")}`,
        );
    }
  }
  return out;
}

/**
 * Starts memory-infra tracing in `browser` and asks for a detailed dump at each of `atSeconds`
 * from now; after the last the trace ends and the dumps print (MB), so a long run can be cut short.
 */
export async function memoryDumps(browser: Browser, atSeconds: number[]) {
  const cdp = await browser.newBrowserCDPSession();
  const events: TraceEvent[] = [];
  cdp.on("Tracing.dataCollected", (e: { value: TraceEvent[] }) =>
    events.push(...e.value),
  );
  await cdp.send("Tracing.start", {
    traceConfig: {
      includedCategories: ["disabled-by-default-memory-infra"],
      excludedCategories: ["*"],
      memoryDumpConfig: { triggers: [] },
    },
    transferMode: "ReportEvents",
  });
  const dump = () =>
    cdp
      .send("Tracing.requestMemoryDump", {
        deterministic: false,
        levelOfDetail: "detailed",
      })
      .catch((error: unknown) => console.log(`memory dump: ${error}`));
  const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
  let stopped = false;
  const lines = (async () => {
    let at = 0;
    for (const s of [...atSeconds].sort((a, b) => a - b)) {
      await sleep((s - at) * 1000);
      at = s;
      if (stopped) break;
      await dump();
    }
    const complete = new Promise<void>((resolve) =>
      cdp.once("Tracing.tracingComplete", () => resolve()),
    );
    await cdp.send("Tracing.end");
    await complete;
    await cdp.detach();
    const saved = process.env.PELKO_BENCH_MEMDUMP_FILE;
    if (saved) await writeFile(saved, JSON.stringify(events));
    // Trace clocks are the browser's monotonic clock: the first dump's time is when it was asked.
    const first = events.find((e) => e.ph === "v")?.ts;
    const described =
      first === undefined
        ? ["  memory dump   none came"]
        : describe(events, first - Math.min(...atSeconds) * 1e6);
    console.log(described.join("\n"));
    return described;
  })();
  return {
    /** Waits for the dumps to print; a dump not yet due is not taken. */
    async stop(): Promise<string[]> {
      stopped = true;
      return lines;
    },
  };
}
