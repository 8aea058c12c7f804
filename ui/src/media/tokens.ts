// Resolves design tokens for drawing (RenderEnv.tokens), each to its current value or, when unset,
// its fallback.
export function resolveTokens(
  fallbacks: Readonly<Record<string, string>>,
  style: Pick<CSSStyleDeclaration, "getPropertyValue"> = getComputedStyle(document.documentElement),
): Readonly<Record<string, string>> {
  const tokens: Record<string, string> = {};
  for (const [name, fallback] of Object.entries(fallbacks)) tokens[name] = style.getPropertyValue(name).trim() || fallback;
  return tokens;
}
