import { vi } from "vitest";

// A stand-in for the browser's WebSocket: records what is sent and lets the test open, answer or
// drop it. Every socket the page makes is kept in `all`, in order.
export class FakeSocket {
  static OPEN = 1;
  static all: FakeSocket[] = [];
  readyState = 0;
  binaryType = "blob";
  sent: unknown[] = [];
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onclose: (() => void) | null = null;
  private answered = new Set<number>();
  constructor(public url: string) {
    FakeSocket.all.push(this);
  }
  static last(): FakeSocket {
    return FakeSocket.all[FakeSocket.all.length - 1];
  }
  send(data: unknown) {
    this.sent.push(data);
  }
  open() {
    this.readyState = FakeSocket.OPEN;
    this.onopen?.();
  }
  answer(message: object) {
    this.onmessage?.({ data: JSON.stringify(message) });
  }
  /** Answers every call sent so far that has not been answered, with null. */
  answerAll() {
    for (const call of this.calls()) {
      if (!this.answered.has(call.id)) this.answer({ id: call.id, ok: true, value: null });
      this.answered.add(call.id);
    }
  }
  drop() {
    this.readyState = 3;
    this.onclose?.();
  }
  /** The text calls sent, parsed. */
  calls(): Array<{ id: number; cmd: string; args: Record<string, unknown> }> {
    return this.sent.filter((s) => typeof s === "string").map((s) => JSON.parse(s as string));
  }
  lastId(): number {
    return JSON.parse(this.sent[this.sent.length - 1] as string).id;
  }
}

/** Puts the fake in the browser's place, inside the program as the window with that label. */
export function useFakeSockets(label: string): void {
  FakeSocket.all = [];
  vi.stubGlobal("WebSocket", FakeSocket);
  vi.stubGlobal("window", { __PELKO_RUNTIME__: { label, origin: "http://127.0.0.1:4000" } });
}
