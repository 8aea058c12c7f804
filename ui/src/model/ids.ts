// Clip ids: "c", the time in base 36, then a counter that makes ids unique within the page.
let counter = 0;

export function newId(): string {
  counter += 1;
  return "c" + Date.now().toString(36) + String(counter);
}
