import { test as base, expect, type Locator, type Page } from "@playwright/test";
import { PNG } from "pngjs";
import { buildAndServe, type ServedPage } from "../support/serve";

const SHOTS = "test-results/panels";

const test = base.extend<object, { sheet: ServedPage }>({
  sheet: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "sections-icons.html");
      try {
        await use(page);
      } finally {
        await page.close();
      }
    },
    { scope: "worker" },
  ],
});

async function ready(page: Page) {
  await page.evaluate(async () => {
    await Promise.allSettled([...document.fonts].map((f) => f.load()));
    await document.fonts.ready;
  });
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState === "finished"));
}

/** The mark's pixels, and how many of them differ from its corner (the tile's background). */
async function ink(cell: Locator): Promise<{ data: Buffer; inked: number }> {
  const png = PNG.sync.read(await cell.locator(".ic-mark").screenshot());
  const { data } = png;
  let inked = 0;
  for (let i = 0; i < data.length; i += 4) {
    const d = Math.abs(data[i] - data[0]) + Math.abs(data[i + 1] - data[1]) + Math.abs(data[i + 2] - data[2]);
    if (d > 60) inked++;
  }
  return { data, inked };
}

function differing(a: Buffer, b: Buffer): number {
  let n = 0;
  for (let i = 0; i < a.length; i += 4) {
    const d = Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
    if (d > 60) n++;
  }
  return n;
}

for (const theme of ["light", "dark"] as const) {
  test(`every look glyph and template icon draws, and no two alike, in ${theme}`, async ({ page, sheet }) => {
    await page.setViewportSize({ width: 900, height: 760 });
    await page.goto(`${sheet.url}?theme=${theme}`);
    await ready(page);
    await page.screenshot({ path: `${SHOTS}/sections-icons-${theme}.png` });
    for (const prefix of ["look-", "template-"]) {
      const cells = page.locator(`[data-testid^="${prefix}"]`);
      const names = await cells.evaluateAll((els) => els.map((e) => e.getAttribute("data-testid")!));
      expect(names.length).toBe(prefix === "look-" ? 16 : 36);
      const drawn = [];
      for (const name of names) drawn.push({ name, ...(await ink(page.getByTestId(name))) });
      for (const d of drawn) expect(d.inked, d.name).toBeGreaterThan(12);
      const twins: string[] = [];
      for (let i = 0; i < drawn.length; i++)
        for (let j = i + 1; j < drawn.length; j++)
          if (differing(drawn[i].data, drawn[j].data) < 12) twins.push(`${drawn[i].name} ~ ${drawn[j].name}`);
      expect(twins).toEqual([]);
    }
  });
}

for (const section of ["s1", "s2", "s3"]) {
  test(`the panels fit the inspector with section ${section}`, async ({ page, sheet }) => {
    await page.setViewportSize({ width: 700, height: 4200 });
    await page.goto(`${sheet.url}?view=panels&section=${section}`);
    await ready(page);
    // Open every section of both panels.
    for (;;) {
      const closed = page.locator(".acc:not(.open) > .acc-head");
      if ((await closed.count()) === 0) break;
      await closed.first().click();
    }
    await ready(page);
    const overflow = await page.evaluate(() =>
      [...document.querySelectorAll(".inspector")].flatMap((panel) => {
        const limit = panel.getBoundingClientRect().right - 16;
        return [...panel.querySelectorAll(".acc-body > *")]
          .filter((el) => [el, ...el.querySelectorAll("*")].some((e) => e.getBoundingClientRect().right > limit + 0.5))
          .map((el) => el.textContent!.slice(0, 40));
      }),
    );
    expect(overflow).toEqual([]);
    // A crowded row squeezes its label rather than overflowing: every label keeps its whole text.
    const squeezed = await page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>(".inspector .row-label")]
        .filter((l) => l.scrollWidth > l.clientWidth + 0.5)
        .map((l) => l.textContent),
    );
    expect(squeezed).toEqual([]);
    const overlapped = await page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>(".inspector .insp-row")]
        .filter((row) => {
          const label = row.querySelector(".row-label")!.getBoundingClientRect();
          const parts = [...row.querySelectorAll(".row-ctl *")].map((e) => e.getBoundingClientRect().left);
          return parts.some((left) => left < label.right - 0.5);
        })
        .map((row) => row.querySelector(".row-label")!.textContent),
    );
    expect(overlapped).toEqual([]);
    // One picture per accordion section, to look at.
    for (const panel of section === "s1" ? ["sections", "text"] : ["sections"]) {
      const parts = page.getByTestId(`${panel}-inspector`).locator(".acc");
      for (let i = 0; i < (await parts.count()); i++)
        await parts.nth(i).screenshot({ path: `${SHOTS}/${panel}-panel-${panel === "text" ? "" : section + "-"}${i}.png` });
    }
  });
}

test.describe("close-ups", () => {
  test.use({ deviceScaleFactor: 3 });
  for (const theme of ["light", "dark"] as const) {
    test(`the sheet in ${theme} at triple density`, async ({ page, sheet }) => {
      await page.setViewportSize({ width: 900, height: 460 });
      await page.goto(`${sheet.url}?theme=${theme}`);
      await ready(page);
      await page.locator(".ic-sheet").screenshot({ path: `${SHOTS}/sections-icons-${theme}@3x.png` });
    });
  }
});
