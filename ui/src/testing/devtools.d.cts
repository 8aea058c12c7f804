// The types of devtools.cjs, for the TypeScript that uses it.

export interface TraceEvent {
  name: string;
  cat: string;
  ph: string;
  ts: number;
  dur?: number;
  pid: number;
  tid: number;
  args?: { name?: string; data?: { type?: string; message?: string } };
}

export declare class Cdp {
  static open(url: string): Promise<Cdp>;
  send<T = unknown>(method: string, params?: object): Promise<T>;
  on(method: string, listener: (params: unknown) => void): void;
  off(method: string): void;
  eval<T>(expression: string): Promise<T>;
  until(expression: string, seconds?: number): Promise<void>;
  trace(categories: string[], during: () => Promise<void>, seconds?: number): Promise<TraceEvent[]>;
  close(): void;
}

export declare function targets(port: number | string): Promise<{ type: string; webSocketDebuggerUrl: string }[]>;
export declare function pageOf(port: number | string, label: string): Promise<string | null>;
export declare function commandCall(command: string, args?: string): string;
export declare function sleep(ms: number): Promise<void>;
