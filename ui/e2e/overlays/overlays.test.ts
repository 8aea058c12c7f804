import { expect, viewTest as test } from "../bridge-wrappers/fixture";

// The overlay views as the program serves them: each page is the real one for its label, and a
// second page with the bridge plays the launcher.

test("a drag in the picker reaches another page as a region in physical pixels", async ({ open }) => {
  const launcher = await open("launcher", true);
  await launcher.evaluate(async () => {
    window.heard = [];
    await window.pelko.onceRegion((region) => window.heard.push(region));
  });
  const picker = await open("picker");
  await expect(picker.getByText("Drag to select an area — Esc to cancel")).toBeVisible();
  const ratio = await picker.evaluate(() => window.devicePixelRatio || 1);

  // From bottom-right to top-left.
  await picker.mouse.move(420, 330);
  await picker.mouse.down();
  await picker.mouse.move(300, 250);
  await picker.mouse.move(120, 130);
  await expect(picker.getByText(`${Math.round(300 * ratio)} × ${Math.round(200 * ratio)}`)).toBeVisible();
  await picker.mouse.up();

  const region = { x: 120, y: 130, width: 300, height: 200 };
  for (const key of ["x", "y", "width", "height"] as const) region[key] = Math.round(region[key] * ratio);
  await expect.poll(() => launcher.evaluate(() => window.heard)).toEqual([region]);
});

test("Escape in the picker sends null", async ({ open }) => {
  const launcher = await open("launcher", true);
  await launcher.evaluate(async () => {
    window.heard = [];
    await window.pelko.onceRegion((region) => window.heard.push(region));
  });
  const picker = await open("picker");
  await expect(picker.locator(".picker")).toBeVisible();
  await picker.keyboard.press("Escape");
  await expect.poll(() => launcher.evaluate(() => window.heard)).toEqual([null]);
});

test("the border turns grey and still on pelko://paused and marches again on resume", async ({ open }) => {
  const border = await open("recborder");
  const frame = border.locator(".recborder");
  await expect(frame).toBeVisible();
  const corner = border.locator(".rb-tl");
  const look = () =>
    corner.evaluate((element) => {
      const style = getComputedStyle(element);
      return { color: style.borderTopColor, opacity: style.opacity, animation: style.animationName };
    });
  await expect.poll(async () => (await look()).animation).toBe("rb-pulse");
  expect((await look()).color).not.toBe("rgb(138, 138, 138)");

  const launcher = await open("launcher", true);
  await launcher.evaluate(() => window.pelko.emitPaused(true));
  await expect(frame).toHaveClass(/rb-paused/);
  expect(await look()).toEqual({ color: "rgb(138, 138, 138)", opacity: "0.55", animation: "none" });
  const edge = await border.locator(".rb-top").evaluate((element) => getComputedStyle(element).animationName);
  expect(edge).toBe("none");

  await launcher.evaluate(() => window.pelko.emitPaused(false));
  await expect(frame).not.toHaveClass(/rb-paused/);
  await expect.poll(async () => (await look()).animation).toBe("rb-pulse");
});

test("the prompter keeps its settings across a reload, and Space after a click toggles once", async ({ open }) => {
  const prompter = await open("prompter");
  await prompter.getByRole("button", { name: "Bigger text" }).click();
  await prompter.getByRole("button", { name: "Edit script" }).click();
  const area = prompter.getByPlaceholder("Type or paste your script…");
  // Long enough that playing cannot reach the end by itself during the test.
  const script = "First\n\n\n" + "Line\n".repeat(60) + "Last";
  await area.fill(script);
  await area.press("Space");
  await expect(area).toHaveValue(script + " ");
  await prompter.getByRole("button", { name: "Done editing" }).click();

  // The focused button must not also take the Space as a click.
  await prompter.getByRole("button", { name: "Play (Space)" }).click();
  await expect(prompter.getByRole("button", { name: "Pause (Space)" })).toBeVisible();
  await prompter.keyboard.press("Space");
  await expect(prompter.getByRole("button", { name: "Play (Space)" })).toBeVisible();

  await prompter.reload();
  const paragraphs = prompter.locator(".pr-text p");
  await expect(paragraphs).toHaveCount(64);
  const heights = await paragraphs.evaluateAll((items) => items.map((item) => item.getBoundingClientRect().height));
  expect(heights[1]).toBeCloseTo(heights[0], 0);
  expect(heights[2]).toBeCloseTo(heights[0], 0);
  expect(await prompter.locator(".pr-text").evaluate((element) => getComputedStyle(element).fontSize)).toBe("32px");
});
