import { runtime } from "./runtime";

// The window's one socket to the program: every command and its answer, and window events.
// Calls are matched to answers by id, so answers may come in any order.

type Pending = { resolve: (value: unknown) => void; reject: (error: string) => void };
type Message = { id?: number; ok?: boolean; value?: unknown; error?: string; event?: string; payload?: unknown };

export const CONNECTION_LOST = "the connection to Pelko was lost";
export const NOT_IN_APP = "not running inside Pelko";

let socket: WebSocket | null = null;
let opening: Promise<WebSocket> | null = null;
let nextId = 1;
const pending = new Map<number, Pending>();
const messageListeners = new Set<(message: Message) => void>();
const openListeners = new Set<() => void>();
const closeListeners = new Set<() => void>();

function socketUrl(origin: string, label: string): string {
  return `${origin.replace(/^http/, "ws")}/ipc?label=${encodeURIComponent(label)}`;
}

function failAll(reason: string): void {
  const waiting = [...pending.values()];
  pending.clear();
  for (const call of waiting) call.reject(reason);
}

function onMessage(data: unknown): void {
  if (typeof data !== "string") return;
  let message: Message;
  try {
    message = JSON.parse(data) as Message;
  } catch {
    return;
  }
  if (typeof message.id === "number") {
    const call = pending.get(message.id);
    if (!call) return;
    pending.delete(message.id);
    if (message.ok) call.resolve(message.value ?? null);
    else call.reject(typeof message.error === "string" ? message.error : String(message.error));
    return;
  }
  for (const listener of messageListeners) listener(message);
}

// Opens the socket on first use, and again after it dropped.
export function connect(): Promise<WebSocket> {
  if (socket && socket.readyState === WebSocket.OPEN) return Promise.resolve(socket);
  if (opening) return opening;
  const rt = runtime();
  if (!rt) return Promise.reject(NOT_IN_APP);
  opening = new Promise<WebSocket>((resolve, reject) => {
    const ws = new WebSocket(socketUrl(rt.origin, rt.label));
    ws.binaryType = "arraybuffer";
    ws.onopen = () => {
      socket = ws;
      opening = null;
      // First, so that what the listeners send (subscriptions a new socket lacks) goes ahead of
      // the calls that waited for the socket.
      for (const listener of [...openListeners]) listener();
      resolve(ws);
    };
    ws.onmessage = (event) => onMessage(event.data);
    ws.onclose = () => {
      if (socket === ws) socket = null;
      if (opening) {
        opening = null;
        reject(CONNECTION_LOST);
      }
      failAll(CONNECTION_LOST);
      for (const listener of [...closeListeners]) listener();
    };
  });
  return opening;
}

function track<T>(id: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
  });
}

// The export engine's page presents its run's token with every call: the program trusts no label.
function callHeader(id: number, cmd: string): Record<string, unknown> {
  const run = runtime()?.run;
  return typeof run === "string" ? { id, cmd, run } : { id, cmd };
}

// Calls a program command with named arguments; rejects with the command's error text.
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const ws = await connect();
  const id = nextId++;
  const answer = track<T>(id);
  ws.send(JSON.stringify({ ...callHeader(id, command), args }));
  return answer;
}

// Calls a command whose whole body is raw bytes: four bytes of header length (little endian),
// the JSON header, then the bytes.
export async function invokeRaw<T = unknown>(command: string, bytes: ArrayBuffer | Uint8Array): Promise<T> {
  const ws = await connect();
  const id = nextId++;
  const header = new TextEncoder().encode(JSON.stringify(callHeader(id, command)));
  const body = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const frame = new Uint8Array(4 + header.length + body.length);
  new DataView(frame.buffer).setUint32(0, header.length, true);
  frame.set(header, 4);
  frame.set(body, 4 + header.length);
  const answer = track<T>(id);
  ws.send(frame);
  return answer;
}

// Messages that are not answers (window events and notifications).
export function onServerMessage(listener: (message: Message) => void): () => void {
  messageListeners.add(listener);
  return () => messageListeners.delete(listener);
}

// Called whenever a socket opens (the first one and every one after a drop), and whenever a
// socket closes or fails to open.
export function onSocketOpen(listener: () => void): () => void {
  openListeners.add(listener);
  return () => openListeners.delete(listener);
}

export function onSocketClosed(listener: () => void): () => void {
  closeListeners.add(listener);
  return () => closeListeners.delete(listener);
}

export async function sendMessage(message: Record<string, unknown>): Promise<void> {
  const ws = await connect();
  ws.send(JSON.stringify(message));
}
