// Boxes on the page and the timeline's time under a point, for the timeline's browser tests
// on their own page and in the studio.
import type { Page } from "@playwright/test";

export async function rect(page: Page, selector: string) {
  const b = await page.locator(selector).first().boundingBox();
  if (!b) throw new Error(`${selector} is not visible`);
  return b;
}

/** The timeline's time under a screen x, from the stack's box as laid out now; both edits are 60 s. */
export async function timeUnder(page: Page, x: number) {
  const stack = await rect(page, ".timeline-stack");
  return ((x - stack.x) / stack.width) * 60;
}
