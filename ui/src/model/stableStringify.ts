// Compact JSON with every object's keys in ascending code-unit order, so two states that differ
// only in key order give the same text. Written by hand because JavaScript objects always list
// integer-like keys first, whatever order they were added in.

export function stableStringify(value: unknown): string {
  return write(value) ?? "null";
}

// Mirrors JSON.stringify: undefined and functions vanish from objects and become null in lists.
function write(v: unknown): string | undefined {
  if (v === null) return "null";
  switch (typeof v) {
    case "string":
    case "boolean":
      return JSON.stringify(v);
    case "number":
      return Number.isFinite(v) ? JSON.stringify(v) : "null";
    case "object":
      break;
    default:
      return undefined;
  }
  const withJson = v as { toJSON?: () => unknown };
  if (typeof withJson.toJSON === "function") return write(withJson.toJSON());
  if (Array.isArray(v)) return "[" + v.map((x) => write(x) ?? "null").join(",") + "]";
  const obj = v as Record<string, unknown>;
  const parts: string[] = [];
  for (const key of Object.keys(obj).sort()) {
    const text = write(obj[key]);
    if (text !== undefined) parts.push(JSON.stringify(key) + ":" + text);
  }
  return "{" + parts.join(",") + "}";
}
