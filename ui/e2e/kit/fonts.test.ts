import { readFile, readdir } from "node:fs/promises";
import { join } from "node:path";
import { expect, test } from "./fixtures";

const FONT_FILE =
  /^(manrope|nunito)-(cyrillic-ext|cyrillic|greek|latin-ext|latin|vietnamese)-(\d{3})-normal-[A-Za-z0-9_-]{8}\.(woff2|woff)$/;

test("the built sheet names 80 font files by family, subset, weight and hash, and inlines only Manrope cyrillic-ext", async ({
  gallery,
}) => {
  const assets = await readdir(join(gallery.outDir, "assets"));
  const fonts = assets.filter((f) => /\.woff2?$/.test(f));
  const sheets = assets.filter((f) => f.endsWith(".css"));
  expect(sheets).toHaveLength(1);
  expect(fonts).toHaveLength(80);
  for (const f of fonts) expect(f).toMatch(FONT_FILE);
  expect(fonts.filter((f) => f.startsWith("manrope-cyrillic-ext-"))).toEqual([]);
  const count = (family: string) => fonts.filter((f) => f.startsWith(family + "-")).length;
  expect([count("manrope"), count("nunito")]).toEqual([50, 30]);

  const css = await readFile(join(gallery.outDir, "assets", sheets[0]), "utf8");
  const referenced = [...css.matchAll(/url\(\/assets\/([^)]+)\)/g)].map((m) => m[1]);
  expect(new Set(referenced)).toEqual(new Set(fonts));

  const faces = [...css.matchAll(/@font-face\{([^}]*)\}/g)].map((m) => m[1]);
  expect(faces).toHaveLength(45);
  const inline = faces.filter((f) => f.includes("url(data:"));
  expect(inline).toHaveLength(5);
  for (const face of inline) {
    expect(face).toMatch(/font-family:Manrope/);
    expect(face).toMatch(/unicode-range:U\+460-52F/i);
    expect(face).toMatch(
      /url\(data:font\/woff2;base64,[^)]+\)format\("woff2"\),\s*url\(data:font\/woff;base64,[^)]+\)format\("woff"\)/,
    );
  }
});

test("every face of the sheet loads in the browser", async ({ page, gallery }) => {
  const failed: string[] = [];
  page.on("requestfailed", (r) => failed.push(r.url()));
  page.on("response", (r) => {
    if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`);
  });
  await page.goto(gallery.url);
  const faces = await page.evaluate(async () => {
    const all = [...document.fonts];
    await Promise.allSettled(all.map((f) => f.load()));
    return all.map((f) => ({ family: f.family.replace(/"/g, ""), weight: f.weight, status: f.status }));
  });
  expect(faces).toHaveLength(45);
  expect(faces.filter((f) => f.status !== "loaded")).toEqual([]);
  expect(failed).toEqual([]);
  const weights = (family: string) => [...new Set(faces.filter((f) => f.family === family).map((f) => f.weight))].sort();
  expect(weights("Manrope")).toEqual(["400", "500", "600", "700", "800"]);
  expect(weights("Nunito")).toEqual(["400", "700", "800"]);
  expect(await page.evaluate(() => getComputedStyle(document.body).fontFamily)).toMatch(/^"?Manrope"?,/);
});
