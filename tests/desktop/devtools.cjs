// Runs a program command from inside one window's page of the desktop program, through the
// web view's remote debugging port, and prints the answer as JSON.
//   node devtools.cjs PORT LABEL COMMAND [JSON_ARGS]
// Or evaluates an expression in that page and prints its awaited value as JSON:
//   node devtools.cjs PORT LABEL --eval EXPRESSION
// The page's own socket carries the session cookie the shell set, as the page's calls do.
const WebSocket = require("ws");

async function targets(port) {
  const response = await fetch(`http://127.0.0.1:${port}/json`);
  return (await response.json()).filter((t) => t.type === "page");
}

function evaluate(url, expression) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(url);
    ws.on("open", () =>
      ws.send(JSON.stringify({ id: 1, method: "Runtime.evaluate", params: { expression, awaitPromise: true, returnByValue: true } })),
    );
    ws.on("message", (data) => {
      const message = JSON.parse(data);
      if (message.id !== 1) return;
      ws.close();
      if (message.result?.exceptionDetails) reject(new Error(JSON.stringify(message.result.exceptionDetails)));
      else resolve(message.result?.result?.value);
    });
    ws.on("error", reject);
    // A page that goes away or is still being made can close without answering.
    ws.on("close", () => reject(new Error("the page closed without answering")));
  });
}

async function main() {
  const [port, label, command, args = "{}"] = process.argv.slice(2);
  for (const target of await targets(port)) {
    // Another window's page may be loading (the countdown right after Record): not the one asked for.
    const own = await evaluate(target.webSocketDebuggerUrl, "window.__PELKO_RUNTIME__ && window.__PELKO_RUNTIME__.label").catch(
      () => null,
    );
    if (own !== label) continue;
    if (command === "--eval") {
      console.log(JSON.stringify(await evaluate(target.webSocketDebuggerUrl, args)));
      return;
    }
    const call = `(async () => {
      const rt = window.__PELKO_RUNTIME__;
      const ws = new WebSocket(rt.origin.replace(/^http/, "ws") + "/ipc?label=" + encodeURIComponent(rt.label));
      await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onclose = () => reject(new Error("refused")); });
      ws.send(JSON.stringify({ id: 1, cmd: ${JSON.stringify(command)}, args: ${args} }));
      const answer = await new Promise((resolve) => { ws.onmessage = (e) => resolve(JSON.parse(e.data)); });
      ws.close();
      return answer;
    })()`;
    console.log(JSON.stringify(await evaluate(target.webSocketDebuggerUrl, call)));
    return;
  }
  console.error(`no page for the label ${label}`);
  process.exit(1);
}

module.exports = { targets, evaluate };

if (require.main === module) {
  main().catch((error) => {
    console.error(String(error));
    process.exit(1);
  });
}
