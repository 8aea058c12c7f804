// Serves the test page and the fixtures, answering ranges the way the test asks for, and keeps a
// log of every media request.
import { createReadStream } from "node:fs";
import { stat } from "node:fs/promises";
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import { basename, join } from "node:path";

/** range: ranges honoured; none: every request answered 200 with the whole file; once: the first ranged request honoured, later ones 200. */
export type RangeMode = "range" | "none" | "once";

export interface Logged {
  file: string;
  range: string | null;
  status: number;
}

export interface MediaServer {
  origin: string;
  log: Logged[];
  url(file: string, mode?: RangeMode): string;
  close(): Promise<void>;
}

/** `script`, when given, is served as /page.js and loaded by the page at "/" (benchmarks). */
export async function serveMedia(dir: string, script?: string): Promise<MediaServer> {
  const log: Logged[] = [];
  const rangedSeen = new Map<string, number>();
  const answer = async (request: IncomingMessage, response: ServerResponse) => {
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    if (script !== undefined && url.pathname === "/page.js") {
      response.writeHead(200, { "content-type": "text/javascript" });
      response.end(script);
      return;
    }
    if (!url.pathname.startsWith("/media/")) {
      response.writeHead(200, { "content-type": "text/html" });
      response.end(`<!doctype html><body>${script !== undefined ? '<script src="/page.js"></script>' : ""}</body>`);
      return;
    }
    const file = basename(url.pathname);
    const mode = (url.searchParams.get("mode") ?? "range") as RangeMode;
    const size = (await stat(join(dir, file))).size;
    const range = request.headers.range ?? null;
    const match = range ? /^bytes=(\d+)-(\d*)$/.exec(range) : null;
    const ranged = match ? (rangedSeen.get(url.search + file) ?? 0) : 0;
    if (match) rangedSeen.set(url.search + file, ranged + 1);
    const honour = match && (mode === "range" || (mode === "once" && ranged === 0));
    const type = file.endsWith(".webm") ? "video/webm" : file.endsWith(".wav") ? "audio/wav" : "video/mp4";
    if (honour) {
      const from = Number(match[1]);
      if (from >= size) {
        log.push({ file, range, status: 416 });
        response.writeHead(416, { "content-range": `bytes */${size}` });
        response.end();
        return;
      }
      const to = match[2] ? Math.min(size - 1, Number(match[2])) : size - 1;
      log.push({ file, range, status: 206 });
      response.writeHead(206, {
        "content-type": type,
        "content-range": `bytes ${from}-${to}/${size}`,
        "content-length": String(to - from + 1),
        "accept-ranges": "bytes",
      });
      createReadStream(join(dir, file), { start: from, end: to }).pipe(response);
      return;
    }
    log.push({ file, range, status: 200 });
    response.writeHead(200, { "content-type": type, "content-length": String(size) });
    createReadStream(join(dir, file)).pipe(response);
  };
  const server = createServer((request, response) => {
    answer(request, response).catch(() => {
      response.writeHead(404);
      response.end();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (!address || typeof address === "string") throw new Error("media server has no port");
  const origin = `http://127.0.0.1:${address.port}`;
  return {
    origin,
    log,
    url: (file, mode = "range") => `${origin}/media/${file}?mode=${mode}`,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
