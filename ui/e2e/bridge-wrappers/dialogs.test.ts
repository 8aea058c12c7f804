import { expect, test } from "./fixture";

// The studio's file dialogs on the headless program, answered from the queue the test fills.

test("open and save answer a path, a list or null, and the program sees the options as sent", async ({ open }) => {
  const page = await open("main");
  const result = await page.evaluate(async () => {
    const p = window.pelko;
    const queue = (answer: unknown) => p.invoke("headless:queue_dialog_answer", { answer });
    const before = ((await p.invoke("headless:dialog_requests")) as unknown[]).length;
    const background = {
      title: "Choose a background image",
      filters: [{ name: "Images", extensions: ["png", "jpg", "jpeg", "webp", "bmp", "gif"] }],
    };
    const media = {
      title: "Choose images or video clips",
      filters: [{ name: "Media", extensions: ["png", "jpg", "jpeg", "webp", "gif", "bmp", "mp4", "webm", "mov", "m4v"] }],
      multiple: true as const,
    };
    const preset = {
      title: "Export style preset",
      filters: [{ name: "Pelko style preset", extensions: ["json"] }],
      defaultPath: "pelko-style.json",
    };
    await queue("/home/ann/Pictures/sky.png");
    const one = await p.openFileDialog(background);
    await queue(["/home/ann/a.png", "/home/ann/b.mp4"]);
    const several = await p.openFileDialog(media);
    await queue(null);
    const cancelled = await p.openFileDialog(media);
    await queue("/home/ann/pelko-style.json");
    const saved = await p.saveFileDialog(preset);
    const cancelledSave = await p.saveFileDialog(preset);
    const requests = ((await p.invoke("headless:dialog_requests")) as unknown[]).slice(before);
    return { one, several, cancelled, saved, cancelledSave, requests, frozen: Object.isFrozen(preset) };
  });
  expect(result.one).toBe("/home/ann/Pictures/sky.png");
  expect(result.several).toEqual(["/home/ann/a.png", "/home/ann/b.mp4"]);
  expect(result.cancelled).toBeNull();
  expect(result.saved).toBe("/home/ann/pelko-style.json");
  expect(result.cancelledSave).toBeNull();
  expect(result.frozen).toBe(true);
  const images = ["png", "jpg", "jpeg", "webp", "bmp", "gif"];
  expect(result.requests).toEqual([
    {
      kind: "open",
      title: "Choose a background image",
      filters: [{ name: "Images", extensions: images }],
      defaultPath: "",
      multiple: false,
      window: "main",
    },
    expect.objectContaining({ kind: "open", title: "Choose images or video clips", multiple: true }),
    expect.objectContaining({ kind: "open", multiple: true }),
    {
      kind: "save",
      title: "Export style preset",
      filters: [{ name: "Pelko style preset", extensions: ["json"] }],
      defaultPath: "pelko-style.json",
      multiple: false,
      window: "main",
    },
    expect.objectContaining({ kind: "save" }),
  ]);
});

test("options of the wrong shape are refused with a text", async ({ open }) => {
  const page = await open("main");
  const refused = await page.evaluate(() => window.pelko.openFileDialog({ filters: "json" } as never).catch((e: unknown) => e));
  expect(refused).toBe("option filters must be a list of {name, extensions}");
});
