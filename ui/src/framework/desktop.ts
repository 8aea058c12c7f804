import { invoke } from "./ipc";
import { listen, type UnlistenFn } from "./events";

// The desktop the windows live on. A see-through window shows what lies under it only while a
// compositing manager draws the screen; without one its clear pixels show black.

export const COMPOSITING_EVENT = "desktop://compositing";

export const isCompositing = (): Promise<boolean> => invoke<boolean>("desktop:compositing");

/** Called each time a compositing manager starts or stops. */
export const onCompositing = (handler: (active: boolean) => void): Promise<UnlistenFn> =>
  listen<{ active: boolean }>(COMPOSITING_EVENT, (event) => handler(Boolean(event.payload?.active)));
