// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useCompositing, type CompositingSource } from "./compositing";

afterEach(cleanup);

// A desktop whose answer to the read the test releases when it wants, and whose changes it tells.
function desktop() {
  let answer: (value: boolean) => void = () => undefined;
  let refuse: (error: string) => void = () => undefined;
  let tell: (value: boolean) => void = () => undefined;
  let listening = 0;
  const source: CompositingSource = {
    read: () =>
      new Promise<boolean>((resolve, reject) => {
        answer = resolve;
        refuse = reject;
      }),
    listen: async (handler) => {
      tell = handler;
      listening++;
      return () => {
        listening--;
        tell = () => undefined;
      };
    },
  };
  return {
    source,
    answer: (value: boolean) => act(async () => answer(value)),
    refuse: (error: string) => act(async () => refuse(error)),
    tell: (value: boolean) => act(() => tell(value)),
    listening: () => listening,
  };
}

describe("useCompositing", () => {
  it("is null until the answer, then follows every change", async () => {
    const d = desktop();
    const { result } = renderHook(() => useCompositing(d.source));
    expect(result.current).toBeNull();
    await d.answer(false);
    expect(result.current).toBe(false);
    d.tell(true);
    expect(result.current).toBe(true);
    d.tell(false);
    expect(result.current).toBe(false);
  });

  it("keeps a change heard while the answer was on its way over the older answer", async () => {
    const d = desktop();
    const { result } = renderHook(() => useCompositing(d.source));
    await act(async () => undefined);
    d.tell(true);
    await d.answer(false);
    expect(result.current).toBe(true);
  });

  it("stays null when the program cannot tell, and stops listening when unmounted", async () => {
    const d = desktop();
    const { result, unmount } = renderHook(() => useCompositing(d.source));
    await d.refuse("desktop:compositing not allowed");
    expect(result.current).toBeNull();
    expect(d.listening()).toBe(1);
    unmount();
    expect(d.listening()).toBe(0);
  });
});
