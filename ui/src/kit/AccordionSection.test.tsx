// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AccordionSection } from "./AccordionSection";

afterEach(cleanup);

interface Case {
  open: boolean;
  count: number;
  add: boolean;
  remove: boolean;
}

function setup({ open, count, add, remove }: Case) {
  const onToggle = vi.fn();
  const onAdd = vi.fn();
  const onRemove = vi.fn();
  render(
    <AccordionSection
      title="Zoom Blocks"
      count={count}
      open={open}
      onToggle={onToggle}
      onAdd={add ? onAdd : undefined}
      onRemove={remove ? onRemove : undefined}
      glyph={<span>G</span>}
    >
      <p>body</p>
    </AccordionSection>,
  );
  const head = document.querySelector(".acc-head") as HTMLElement;
  return { onToggle, onAdd, onRemove, head, user: userEvent.setup() };
}

describe("AccordionSection head", () => {
  it.each([
    // an empty, closed section that can only add: the head adds and opens
    [{ open: false, count: 0, add: true, remove: false }, 1, 1],
    [{ open: false, count: 2, add: true, remove: false }, 0, 1],
    [{ open: true, count: 0, add: true, remove: false }, 0, 1],
    [{ open: false, count: 0, add: true, remove: true }, 0, 1],
    [{ open: false, count: 0, add: false, remove: false }, 0, 1],
    [{ open: true, count: 3, add: false, remove: true }, 0, 1],
  ])("%o: a click adds %d time(s) and toggles %d time(s)", async (c, adds, toggles) => {
    const { onToggle, onAdd, onRemove, head, user } = setup(c);
    await user.click(head);
    expect(onAdd).toHaveBeenCalledTimes(adds);
    expect(onToggle).toHaveBeenCalledTimes(toggles);
    expect(onRemove).not.toHaveBeenCalled();
  });

  it.each(["{Enter}", " "])("the key %j acts like a click on the head", async (key) => {
    const { onToggle, onAdd, head, user } = setup({ open: false, count: 0, add: true, remove: false });
    head.focus();
    await user.keyboard(key);
    expect(onAdd).toHaveBeenCalledTimes(1);
    expect(onToggle).toHaveBeenCalledTimes(1);
  });
});

describe("AccordionSection buttons", () => {
  it.each([
    [false, 1],
    [true, 0],
  ])("the add button of a section open=%s adds once and toggles %d time(s)", async (open, toggles) => {
    const { onToggle, onAdd, user } = setup({ open, count: 4, add: true, remove: false });
    await user.click(screen.getByTitle("Add zoom blocks"));
    expect(onAdd).toHaveBeenCalledTimes(1);
    expect(onToggle).toHaveBeenCalledTimes(toggles);
  });

  it("the remove button removes without toggling and replaces the add button", async () => {
    const { onToggle, onAdd, onRemove, user } = setup({ open: true, count: 1, add: true, remove: true });
    expect(screen.queryByTitle("Add zoom blocks")).toBeNull();
    await user.click(screen.getByTitle("Remove zoom blocks"));
    expect(onRemove).toHaveBeenCalledTimes(1);
    expect(onAdd).not.toHaveBeenCalled();
    expect(onToggle).not.toHaveBeenCalled();
  });

  it.each([
    [true, 3, true, "3"],
    [false, 0, false, null],
  ])("open=%s count=%d: body shown %s, badge %j", (open, count, bodyShown, badge) => {
    setup({ open, count, add: false, remove: false });
    expect(screen.queryByText("body") !== null).toBe(bodyShown);
    expect(document.querySelector(".acc-count")?.textContent ?? null).toBe(badge);
    expect(document.querySelector(".acc")!.classList.contains("open")).toBe(open);
  });
});
