import { connect, invoke, onServerMessage, onSocketClosed, onSocketOpen } from "./ipc";
import { settled } from "./settled";

// Window events: broadcast to every window of the program, heard by the pages that listen.
// The program keeps a window's subscriptions with its socket; a new socket starts with none.

export interface WindowEventMessage<T> {
  event: string;
  payload: T;
}

export type UnlistenFn = () => void;

const RECONNECT_FIRST_MS = 100;
const RECONNECT_MAX_MS = 5000;

const handlers = new Map<string, Set<(payload: unknown) => void>>();
let routing = false;
let reconnectDelayMs = RECONNECT_FIRST_MS;
let reconnectTimer: ReturnType<typeof setTimeout> | null = null;

// Every live subscription, on every socket that opens. A first listener whose own call opened
// the socket is thus subscribed twice, which the program takes as once.
function resubscribe(): void {
  reconnectDelayMs = RECONNECT_FIRST_MS;
  for (const event of handlers.keys()) void settled(() => invoke("event:listen", { event }));
}

// A page that only listens may make no call for a long time, so while anyone listens a lost
// socket is opened again: soon at first, then at most every 5 s while the program is away.
function reconnectLater(): void {
  if (handlers.size === 0 || reconnectTimer !== null) return;
  reconnectTimer = setTimeout(() => {
    reconnectTimer = null;
    void settled(connect);
  }, reconnectDelayMs);
  reconnectDelayMs = Math.min(RECONNECT_MAX_MS, reconnectDelayMs * 2);
}

function route(): void {
  if (routing) return;
  routing = true;
  onServerMessage((message) => {
    if (typeof message.event !== "string") return;
    const listeners = handlers.get(message.event);
    if (!listeners) return;
    for (const handler of [...listeners]) handler(message.payload);
  });
  onSocketOpen(resubscribe);
  onSocketClosed(reconnectLater);
}

// Sends an event with its payload to every window, this one included.
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke("event:emit", { event, payload: payload ?? null });
}

// Calls `handler` for every event of that name until the returned function is called.
export async function listen<T>(event: string, handler: (event: WindowEventMessage<T>) => void): Promise<UnlistenFn> {
  route();
  let listeners = handlers.get(event);
  const first = !listeners;
  if (!listeners) {
    listeners = new Set();
    handlers.set(event, listeners);
  }
  const wrapped = (payload: unknown) => handler({ event, payload: payload as T });
  listeners.add(wrapped);
  if (first) {
    try {
      await invoke("event:listen", { event });
    } catch (error) {
      listeners.delete(wrapped);
      if (listeners.size === 0) handlers.delete(event);
      throw error;
    }
  }
  return () => {
    const current = handlers.get(event);
    if (!current || !current.delete(wrapped) || current.size > 0) return;
    handlers.delete(event);
    invoke("event:unlisten", { event }).catch(() => undefined);
  };
}

// The first event of that name only.
export async function once<T>(event: string, handler: (event: WindowEventMessage<T>) => void): Promise<UnlistenFn> {
  let unlisten: UnlistenFn | null = null;
  let fired = false;
  unlisten = await listen<T>(event, (message) => {
    if (fired) return;
    fired = true;
    unlisten?.();
    handler(message);
  });
  if (fired) unlisten();
  return unlisten;
}
