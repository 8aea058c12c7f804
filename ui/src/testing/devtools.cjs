// A DevTools client for the desktop program's pages, through the web view's remote debugging
// port: the desktop tests' command line (tests/desktop/devtools.cjs) and the benchmark that
// drives the studio in the program (bench/studio-program) both use it. Plain CommonJS, so Node
// runs it as it is.
/* global require, module, setTimeout, clearTimeout, fetch */
// eslint-disable-next-line @typescript-eslint/no-require-imports -- plain CommonJS, which Node runs as it is
const WebSocket = require("ws");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The page targets the port lists. */
async function targets(port) {
  const response = await fetch(`http://127.0.0.1:${port}/json`);
  return (await response.json()).filter((t) => t.type === "page");
}

/** One DevTools connection: commands by id, events by name. */
class Cdp {
  constructor(ws) {
    this.ws = ws;
    this.next = 1;
    this.waiting = new Map();
    this.listeners = new Map();
    ws.on("message", (data) => {
      const message = JSON.parse(String(data));
      if (message.id !== undefined) {
        const w = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) w?.reject(new Error(JSON.stringify(message.error)));
        else w?.resolve(message.result);
      } else for (const l of this.listeners.get(message.method) ?? []) l(message.params);
    });
    // A page that goes away or is still being made can close without answering.
    ws.on("close", () => {
      for (const w of this.waiting.values()) w.reject(new Error("the page closed without answering"));
      this.waiting.clear();
    });
  }

  static open(url) {
    return new Promise((resolve, reject) => {
      const ws = new WebSocket(url, { perMessageDeflate: false, maxPayload: 1 << 30 });
      ws.on("open", () => resolve(new Cdp(ws)));
      ws.on("error", reject);
    });
  }

  send(method, params = {}) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  on(method, listener) {
    this.listeners.set(method, [...(this.listeners.get(method) ?? []), listener]);
  }

  off(method) {
    this.listeners.delete(method);
  }

  /** Evaluates an expression in the page and answers its awaited value. */
  async eval(expression) {
    const answer = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (answer.exceptionDetails) throw new Error(`${expression.slice(0, 80)}: ${JSON.stringify(answer.exceptionDetails)}`);
    return answer.result.value;
  }

  /** Polls an expression every 50 ms until it is true. */
  async until(expression, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      const ok = await this.eval(`(() => { try { return !!(${expression}); } catch { return false; } })()`).catch(() => false);
      if (ok) return;
      await sleep(50);
    }
    throw new Error(`not true after ${seconds} s: ${expression}`);
  }

  /** Records a trace of `categories` while `during` runs, and answers its events; fails when the trace has not ended `seconds` after it was asked to. */
  async trace(categories, during, seconds = 60) {
    const events = [];
    this.on("Tracing.dataCollected", (p) => events.push(...p.value));
    const complete = new Promise((resolve) => this.on("Tracing.tracingComplete", () => resolve()));
    await this.send("Tracing.start", { transferMode: "ReportEvents", traceConfig: { includedCategories: categories } });
    try {
      await during();
    } finally {
      let late;
      const deadline = new Promise((_, reject) => {
        late = setTimeout(() => reject(new Error(`the trace did not end within ${seconds} s`)), seconds * 1000);
      });
      const ended = this.send("Tracing.end").then(() => complete);
      await Promise.race([ended, deadline]).finally(() => clearTimeout(late));
      this.off("Tracing.dataCollected");
      this.off("Tracing.tracingComplete");
    }
    return events;
  }

  close() {
    this.ws.close();
  }
}

/** The window label of the page at a DevTools URL, or null. */
async function labelOf(url) {
  const c = await Cdp.open(url).catch(() => null);
  if (!c) return null;
  try {
    return await c.eval("window.__PELKO_RUNTIME__ && window.__PELKO_RUNTIME__.label").catch(() => null);
  } finally {
    c.close();
  }
}

/** The DevTools URL of the page of the window `label`, or null when none answers (yet). */
async function pageOf(port, label) {
  // Another window's page may be loading (the countdown right after Record): not the one asked for.
  for (const target of await targets(port).catch(() => [])) {
    if ((await labelOf(target.webSocketDebuggerUrl)) === label) return target.webSocketDebuggerUrl;
  }
  return null;
}

/** The expression that runs a program command from inside the page, over the page's own socket (which carries the session cookie). */
function commandCall(command, args = "{}") {
  return `(async () => {
    const rt = window.__PELKO_RUNTIME__;
    const ws = new WebSocket(rt.origin.replace(/^http/, "ws") + "/ipc?label=" + encodeURIComponent(rt.label));
    await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onclose = () => reject(new Error("refused")); });
    ws.send(JSON.stringify({ id: 1, cmd: ${JSON.stringify(command)}, args: ${args} }));
    const answer = await new Promise((resolve) => { ws.onmessage = (e) => resolve(JSON.parse(e.data)); });
    ws.close();
    return answer;
  })()`;
}

module.exports = { Cdp, commandCall, pageOf, sleep, targets };
