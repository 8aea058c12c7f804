import { useSyncExternalStore } from "react";
import type { Store } from "./session";

export function useStore<T>(store: Store<T>): T {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}
