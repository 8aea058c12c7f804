import { describe, expect, it } from "vitest";
import { textEntrances, textExits, textLook, textLooks, textMotions } from "./textLooks";
import { normalizeTextOverlay, textAnimOuts, textIdles, textOverlayDefaults } from "./textOverlay";

describe("text catalogues", () => {
  it("list their rows in the panel's order", () => {
    expect(textLooks.map((l) => `${l.key}:${l.label}`)).toEqual([
      "title:Title",
      "subtitle:Subtitle",
      "pill:Pill",
      "lower:Lower third",
      "marker:Marker",
      "type:Typewriter",
      "big:Big number",
      "quote:Quote",
      "glitch:Glitch",
      "wave:Wave",
      "outline:Outline",
      "caption:Caption",
      "neon:Neon",
      "gradient:Gradient",
      "tag:Tag",
      "handwrite:Hand",
    ]);
    expect(textEntrances.map((e) => `${e.key}:${e.label}`).join(" ")).toBe(
      "none:None fade:Fade rise:Rise drop:Drop slide-left:Slide ← slide-right:Slide → pop:Pop typewriter:Type " +
        "letters:Letters words:Words blur:Blur marker:Marker flip:Flip glitch:Glitch wave:Wave",
    );
    expect(textMotions.map((m) => m.key)).toEqual([...textIdles]);
    expect(textMotions.map((m) => m.label)).toEqual(["Still", "Float", "Pulse", "Shimmer"]);
    expect(textMotions[3].hint).toBe("A light sweeps across the letters.");
    expect(textExits.map((e) => [e.key, e.label])).toEqual([
      ["same", "Mirror"],
      ["fade", "Fade"],
      ["none", "Cut"],
    ]);
    expect(textExits.map((e) => e.key)).toEqual([...textAnimOuts]);
    expect(textExits[0].hint).toBe("Plays the entrance backwards");
  });

  // A stored overlay made from a look must read back unchanged: a mistyped key, a colour in the
  // wrong field or a value the reader repairs would silently drop part of the look.
  it.each(textLooks.map((l) => [l.key, l] as const))("%s: every patched field survives the reader", (_key, look) => {
    const made = { id: "t", start: 0, end: 3, ...textOverlayDefaults, ...look.patch, look: look.key };
    expect(normalizeTextOverlay(JSON.parse(JSON.stringify(made)))).toEqual(made);
    for (const field of Object.keys(look.patch)) expect(field in textOverlayDefaults).toBe(true);
    const entrance = look.patch.anim;
    expect(textEntrances.some((e) => e.key === entrance)).toBe(true);
  });

  it.each([
    ["title", { outline: 0, size: 0.11, font: "manrope", shadow: 0.6 }],
    ["pill", { outline: 0, bg: "#0a84ff", bgOpacity: 1, bgRadius: 1 }],
    ["lower", { x: 0.22, y: 0.84, align: "left", bg: "#141414", bgOpacity: 0.9, bgRadius: 0.3 }],
    ["outline", { outline: 0.6, outlineColor: "#141414", uppercase: true }],
    ["neon", { glow: 0.8, glowColor: "#f472b6", shadow: 0, idle: "pulse", anim: "blur" }],
    ["tag", { bgBorder: 0.6, letterSpacing: 0.08, anim: "drop", color: "#141414" }],
  ])("%s patches %j", (key, fields) => {
    expect(textLook(key)!.patch).toMatchObject(fields);
  });

  it("a look leaves alone what it does not name", () => {
    // The font column's dashes: the pill, the lower third and others keep the overlay's face.
    expect(textLooks.filter((l) => !("font" in l.patch)).map((l) => l.key)).toEqual([
      "pill",
      "lower",
      "marker",
      "caption",
      "tag",
    ]);
    expect(textLooks.filter((l) => l.patch.outline !== 0).map((l) => l.key)).toEqual(["outline"]);
    expect("x" in textLook("title")!.patch).toBe(false);
    expect(textLook("nope")).toBeUndefined();
  });
});
