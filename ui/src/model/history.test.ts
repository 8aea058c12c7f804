import { describe, expect, it } from "vitest";
import { canRedo, canUndo, emptyHistory, pushHistory, redoStep, startHistory, undoStep, type UndoHistory } from "./history";

function pushAll(h: UndoHistory, snapshots: string[]): UndoHistory {
  return snapshots.reduce(pushHistory, h);
}

describe("undo history", () => {
  it("adds no entry for a snapshot equal to the current one", () => {
    const h = pushAll(startHistory("a"), ["a", "b", "b"]);
    expect(h).toEqual({ stack: ["a", "b"], index: 1 });
  });

  it("keeps the last 200 snapshots", () => {
    const h = pushAll(
      emptyHistory(),
      Array.from({ length: 205 }, (_, i) => `s${i}`),
    );
    expect(h.stack).toHaveLength(200);
    expect(h.index).toBe(199);
    expect(h.stack[0]).toBe("s5");
    expect(h.stack[199]).toBe("s204");
  });

  it("drops the redo branch when a new snapshot is pushed after undoing", () => {
    let h = pushAll(startHistory("a"), ["b", "c", "d"]);
    h = undoStep(undoStep(h).history).history;
    expect(h.stack[h.index]).toBe("b");
    h = pushHistory(h, "e");
    expect(h).toEqual({ stack: ["a", "b", "e"], index: 2 });
    expect(canRedo(h)).toBe(false);
  });

  it("steps back and forth and stops at both ends", () => {
    const h = pushAll(startHistory("a"), ["b"]);
    const back = undoStep(h);
    expect(back.snapshot).toBe("a");
    expect(canUndo(back.history)).toBe(false);
    expect(undoStep(back.history)).toEqual({ history: back.history, snapshot: null });
    const forward = redoStep(back.history);
    expect(forward.snapshot).toBe("b");
    expect(redoStep(forward.history).snapshot).toBeNull();
    expect(h).toEqual({ stack: ["a", "b"], index: 1 });
  });

  it("has nothing to step in an empty history", () => {
    const h = emptyHistory();
    expect([canUndo(h), canRedo(h)]).toEqual([false, false]);
    expect(pushHistory(h, "a")).toEqual({ stack: ["a"], index: 0 });
  });
});
