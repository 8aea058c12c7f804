// A stand-in for the program behind the main window: the built page, a socket that answers the
// main window's commands, and every recording file served as one short video.
import { createReadStream } from "node:fs";
import { stat } from "node:fs/promises";
import { createServer, type Server } from "node:http";
import { extname, join } from "node:path";
import { WebSocketServer } from "ws";

export const COUNT = 1000;
export const DIR = "/bench/Videos/Pelko";
const TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
};

// A thousand recordings of the last three years, as list_recordings answers them.
export function recordings(now: number, count = COUNT) {
  return Array.from({ length: count }, (_, i) => {
    const startedAtMs = now - i * 26 * 3_600_000 - 5_000;
    const id = `rec-${startedAtMs}`;
    return {
      id,
      videoFile: `${id}.mp4`,
      width: 1920,
      height: 1080,
      fps: 60,
      monitor: { x: 0, y: 0, width: 1920, height: 1080 },
      captureKind: i % 3 === 0 ? "region" : "monitor",
      crop: i % 3 === 0 ? { x: 100, y: 100, width: 1280, height: 720 } : null,
      mic: null,
      systemAudio: null,
      pauses: [],
      startedAtMs,
      durationMs: 4_000 + (i % 90) * 7_000,
      firstFrameOffsetMs: 30,
      sizeBytes: 2_000_000 + i * 123_457,
      ...(i % 4 === 0 ? { name: `Tutorial part ${i}` } : {}),
    };
  });
}

export interface Program {
  /** The paths of the recording files asked for, in order. */
  assets: string[];
  origin: string;
  server: Server;
}

// The built page, a socket that answers the main window's commands, and every recording file as
// one short video.
export async function standInProgram(dist: string, video: string, list: unknown[]): Promise<Program> {
  const assets: string[] = [];
  const server = createServer(async (request, response) => {
    const path = new URL(request.url ?? "/", "http://x").pathname;
    if (path.startsWith("/asset/")) assets.push(decodeURIComponent(path.slice(7)));
    const file = path.startsWith("/asset/") ? video : join(dist, path === "/" ? "index.html" : path);
    try {
      const size = (await stat(file)).size;
      response.writeHead(200, { "content-type": TYPES[extname(file)] ?? "video/mp4", "content-length": size });
      createReadStream(file).pipe(response);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  const sockets = new WebSocketServer({ server, path: "/ipc" });
  sockets.on("connection", (ws) =>
    ws.on("message", (data) => {
      const { id, cmd } = JSON.parse(String(data)) as { id: number; cmd: string };
      const value =
        cmd === "list_recordings" ? list : cmd === "recordings_dir" ? DIR : cmd === "window:is_maximized" ? false : null;
      ws.send(JSON.stringify({ id, ok: true, value }));
    }),
  );
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (!address || typeof address === "string") throw new Error("no port");
  return { origin: `http://127.0.0.1:${address.port}`, server, assets };
}

export async function stopProgram(program: Program): Promise<void> {
  program.server.closeAllConnections();
  await new Promise((resolve) => program.server.close(resolve));
}
