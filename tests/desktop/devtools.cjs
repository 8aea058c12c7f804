// Runs a program command from inside one window's page of the desktop program, through the
// web view's remote debugging port, and prints the answer as JSON.
//   node devtools.cjs PORT LABEL COMMAND [JSON_ARGS]
// Or evaluates an expression in that page and prints its awaited value as JSON:
//   node devtools.cjs PORT LABEL --eval EXPRESSION
// The page's own socket carries the session cookie the shell set, as the page's calls do.
const { Cdp, commandCall, pageOf } = require("../../ui/src/testing/devtools.cjs");

async function main() {
  const [port, label, command, args = "{}"] = process.argv.slice(2);
  const url = await pageOf(port, label);
  if (!url) {
    console.error(`no page for the label ${label}`);
    process.exit(1);
  }
  const page = await Cdp.open(url);
  try {
    const value = await page.eval(command === "--eval" ? args : commandCall(command, args));
    console.log(JSON.stringify(value));
  } finally {
    page.close();
  }
}

main().catch((error) => {
  console.error(String(error));
  process.exit(1);
});
