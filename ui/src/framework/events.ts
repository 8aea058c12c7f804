import { invoke, onServerMessage } from "./ipc";

// Window events: broadcast to every window of the program, heard by the pages that listen.

export interface WindowEventMessage<T> {
  event: string;
  payload: T;
}

export type UnlistenFn = () => void;

const handlers = new Map<string, Set<(payload: unknown) => void>>();
let routing = false;

function route(): void {
  if (routing) return;
  routing = true;
  onServerMessage((message) => {
    if (typeof message.event !== "string") return;
    const listeners = handlers.get(message.event);
    if (!listeners) return;
    for (const handler of [...listeners]) handler(message.payload);
  });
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
