// One intersection observer for every tile: a library of a thousand recordings would otherwise
// make a thousand observers, each checked on every scroll.

type Handler = () => void;

let observer: IntersectionObserver | null = null;
const handlers = new Map<Element, Handler>();

function shared(): IntersectionObserver | null {
  if (observer) return observer;
  if (typeof IntersectionObserver === "undefined") return null;
  observer = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      const handler = handlers.get(entry.target);
      if (!handler) continue;
      stopWatching(entry.target);
      handler();
    }
  });
  return observer;
}

function stopWatching(element: Element): void {
  handlers.delete(element);
  observer?.unobserve(element);
}

/** Calls `handler` once, when `element` first enters the viewport; returns the way to give up. */
export function whenVisible(element: Element, handler: Handler): () => void {
  const watch = shared();
  if (!watch) {
    handler();
    return () => undefined;
  }
  handlers.set(element, handler);
  watch.observe(element);
  return () => {
    if (handlers.get(element) === handler) stopWatching(element);
  };
}
