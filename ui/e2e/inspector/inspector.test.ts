import { test as base, expect } from "@playwright/test";
import { buildAndServe } from "../support/serve";

const SHOTS = "test-results/inspector";

const test = base.extend<object, { inspectorUrl: string }>({
  inspectorUrl: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "inspector.html");
      try {
        await use(page.url);
      } finally {
        await page.close();
      }
    },
    { scope: "worker" },
  ],
});

const views = [
  ["video", "", "frame=mac"],
  ["video", "", "frame=gradient&background=video"],
  ["zoom", "z2", ""],
  ["zoom", "z1", ""],
  ["effects", "b1", ""],
  ["effects", "c1", ""],
  ["camera", "", ""],
  ["audio", "", ""],
  ["keys", "", ""],
] as const;

// Each tab in the inspector's width: every control ends inside it, in both themes.
for (const theme of ["light", "dark"] as const) {
  for (const [tab, select, look] of views) {
    const name = `${tab}${select ? "-" + select : ""}${look ? "-" + look.replace(/[=&]/g, "-") : ""}-${theme}`;
    test(`${name} fits the inspector`, async ({ page, inspectorUrl }) => {
      await page.setViewportSize({ width: 900, height: 2400 });
      await page.goto(`${inspectorUrl}?theme=${theme}&tab=${tab}&select=${select}&${look}`);
      await page.waitForFunction(() => document.body.dataset.ready === "1");
      await page.evaluate(() => document.fonts.ready);
      const inspector = page.getByTestId("inspector");
      await expect(inspector.locator(".insp-title")).not.toBeEmpty();
      const outside = await inspector.evaluate((aside) => {
        const edge = aside.getBoundingClientRect();
        const inner = edge.right - parseFloat(getComputedStyle(aside).paddingRight) + 1;
        return [...aside.querySelectorAll("button, input, .val, .row-label, .sel")]
          .filter((el) => el.getBoundingClientRect().width > 0 && el.getBoundingClientRect().right > inner)
          .map((el) => `${el.className} ${el.textContent?.slice(0, 20)}`);
      });
      expect(outside).toEqual([]);
      await inspector.screenshot({ path: `${SHOTS}/${name}.png` });
    });
  }
}
