import { test as base, expect } from "@playwright/test";
import { buildAndServe, type ServedPage } from "../support/serve";

const test = base.extend<object, { fontsPage: ServedPage }>({
  fontsPage: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "fonts.html");
      try {
        await use(page);
      } finally {
        await page.close();
      }
    },
    { scope: "worker", timeout: 180_000 },
  ],
});

const CASES: [family: string, weight: number, style: "normal" | "italic"][] = [
  ["Segoe UI", 400, "normal"],
  ["Segoe UI", 800, "italic"],
  ["Georgia", 700, "italic"],
  ["Cascadia Mono", 900, "normal"],
  ["Consolas", 300, "normal"],
  ["Bahnschrift Condensed", 600, "italic"],
  ["Segoe UI Emoji", 400, "normal"],
];

for (const [family, weight, style] of CASES)
  test(`a canvas draws ${style} ${weight} "${family}" with its stand-in, not a fallback`, async ({ page, fontsPage }) => {
    await page.goto(fontsPage.url);
    await page.waitForFunction(() => window.standIns !== undefined);
    const widths = await page.evaluate(
      async ({ family, weight, style }) => {
        const text = family === "Segoe UI Emoji" ? "😀🎬👍🚀" : "Hamburgefonstiv 0123 =>";
        const ctx = document.createElement("canvas").getContext("2d")!;
        const spec = `${style === "italic" ? "italic " : ""}${weight} 40px`;
        const width = (name: string) => {
          ctx.font = `${spec} "${name}", monospace`;
          return ctx.measureText(text).width;
        };
        const fallback = width(family);
        window.standIns.registerStandInFonts();
        await document.fonts.load(`${spec} "${family}"`, text);
        // The stand-in's own files under a name of their own: what the stand-in measures.
        const control = `Control ${family}`;
        for (const s of window.standIns
          .standInSources()
          .filter((s) => s.family === family && s.weight === weight && s.style === style))
          document.fonts.add(
            new FontFace(control, `url("${s.url}")`, { weight: String(weight), style, unicodeRange: s.unicodeRange }),
          );
        await document.fonts.load(`${spec} "${control}"`, text);
        return { fallback, drawn: width(family), standIn: width(control) };
      },
      { family, weight, style },
    );
    expect(widths.drawn).toBe(widths.standIn);
    expect(widths.drawn).not.toBe(widths.fallback);
  });

// Code in a text overlay shows what was typed: "=>" must stay two signs.
for (const family of ["Cascadia Mono", "Consolas"])
  test(`"${family}" joins no programming ligatures`, async ({ page, fontsPage }) => {
    await page.goto(fontsPage.url);
    await page.waitForFunction(() => window.standIns !== undefined);
    const { ink, differing } = await page.evaluate(async (family) => {
      window.standIns.registerStandInFonts();
      await document.fonts.load(`40px "${family}"`, "=>!<-");
      const canvas = document.createElement("canvas");
      canvas.width = 400;
      canvas.height = 60;
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      ctx.font = `40px "${family}"`;
      const draw = (parts: string[]) => {
        ctx.clearRect(0, 0, 400, 60);
        let x = 10;
        for (const part of parts) {
          ctx.fillText(part, x, 45);
          x += ctx.measureText(part).width;
        }
        return ctx.getImageData(0, 0, 400, 60).data;
      };
      const joined = draw(["=> != <- ->"]);
      const apart = draw("=> != <- ->".split(""));
      let ink = 0;
      let differing = 0;
      for (let i = 3; i < joined.length; i += 4) {
        if (apart[i] > 64) ink++;
        if (Math.abs(joined[i] - apart[i]) > 64) differing++;
      }
      return { ink, differing };
    }, family);
    expect(ink).toBeGreaterThan(300);
    expect(differing).toBeLessThan(ink * 0.02);
  });
