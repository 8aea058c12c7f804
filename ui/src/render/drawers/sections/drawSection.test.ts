import { afterEach, describe, expect, it } from "vitest";
import { easeOutCubic } from "../../../base/easing";
import { sectionDefaults, type Section } from "../../../model/elements/section";
import { sectionTheme, sectionThemes } from "../../../model/sectionLooks";
import { canvasFaults, replayDraws } from "../../../testing/canvasReplay";
import { recordingContext } from "../../../testing/recordingContext";
import { testEnv } from "../../../testing/renderEnv";
import { gradientCatalogue } from "../background";
import { sectionGrainLevels } from "./ambient";
import { applyMediaShadow, drawAvatar, drawMediaPlaceholder, drawMediaTile, sectionPicture, strokeHairline } from "./media";
import { drawAnimatedLine, drawAnimatedParagraph } from "./motion";
import { drawBadge, drawCardPlate, drawPillRow } from "./plates";
import { sectionFont } from "./util";
import {
  drawOverlaySections,
  drawSection,
  kindDrawers,
  overlaySectionsAt,
  sectionContentTime,
  sectionMediaTime,
  type KindDrawer,
} from "./drawSection";
import { sectionFiles, sectionFonts } from "./needs";
import { isLightBackground, sectionPalette } from "./palette";
import { initialSectionState, sectionState, setSectionState } from "./state";

const section = (patch: Partial<Section> = {}): Section => ({ ...sectionDefaults(), title: "Section title", id: "s1", ...patch });
const PROJECT = { key: "midnight", blur: 0, dim: 0 };
const pictures = { "pic.png": { width: 400, height: 200 }, "logo.png": { width: 200, height: 100 } };

// Tests put content of their own in place of the title's; the real drawer goes back after each.
const titleDrawer = kindDrawers.title;
afterEach(() => {
  setSectionState(initialSectionState());
  kindDrawers.title = titleDrawer;
});

function draw(s: Section, local = 1, { W = 640, H = 360, time = 3, prefill = "" } = {}) {
  const { env, work } = testEnv(undefined, { media: pictures });
  const rec = recordingContext(W, H);
  if (prefill) {
    rec.ctx.fillStyle = prefill;
    rec.ctx.fillRect(0, 0, W, H);
  }
  drawSection(rec.ctx, W, H, s, local, PROJECT, env, time);
  rec.expectRestored();
  expect(canvasFaults(rec.calls)).toEqual([]);
  return { rec, work, draws: replayDraws(rec.calls) };
}

describe("palette", () => {
  const ink = sectionTheme("ink");
  const mono = sectionTheme("mono");
  const paper = sectionTheme("paper");
  it.each([
    [
      "Graphite on its theme",
      {},
      ink,
      "theme",
      "#1c1c1e",
      { text: "#f5f5f7", card: "rgba(255,255,255,0.07)", accent: "#0a84ff" },
    ],
    ["Graphite on white", {}, ink, "#ffffff", "#ffffff", { text: "#1d1d1f", dim: "#6e6e73", card: "rgba(0,0,0,0.05)" }],
    ["Mono on white, the theme's accent stored", { accent: "#ffffff" }, mono, "#ffffff", "#ffffff", { accent: "#1d1d1f" }],
    ["Mono on white, no accent", { accent: "" }, mono, "#ffffff", "#ffffff", { accent: "#1d1d1f" }],
    ["Graphite on white, a chosen white accent", { accent: "#ffffff" }, ink, "#ffffff", "#ffffff", { accent: "#ffffff" }],
    ["Mono on white, a chosen red accent", { accent: "#ff0000" }, mono, "#ffffff", "#ffffff", { accent: "#ff0000" }],
    ["Light on black", {}, paper, "#000000", "#000000", { text: "#f5f5f7", dim: "#c7c7cc", card: "rgba(255,255,255,0.08)" }],
    ["Light on a picture", {}, paper, "image", "#1c1c1e", { text: "#f5f5f7" }],
    ["Light on the sunset gradient", {}, paper, "sunset", "sunset", { text: "#f5f5f7" }],
    ["Graphite on the cloud gradient", {}, ink, "cloud", "cloud", { text: "#1d1d1f" }],
    [
      "own heading and body colours",
      { titleColor: "#112233", bodyColor: "#445566" },
      ink,
      "theme",
      "#1c1c1e",
      { text: "#112233", dim: "#445566" },
    ],
    [
      "colours the canvas could not use are left out",
      { accent: "bogus", titleColor: "red" },
      ink,
      "theme",
      "#1c1c1e",
      { accent: "#0a84ff", text: "#f5f5f7" },
    ],
  ] as const)("%s", (_name, patch, theme, bg, key, want) => {
    expect(sectionPalette({ ...section(), ...patch }, theme, bg, key)).toMatchObject(want);
  });

  it.each([
    ["#ffffff", true],
    ["#808080", false],
    ["cloud", true],
    ["sunset", false],
    ["img:/a.png", false],
    ["video", false],
    ["unknown-key", false],
  ])("%s is light: %s", (key, light) => {
    expect(isLightBackground(key)).toBe(light);
  });

  it("gradient themes name gradients the backdrop catalogue has", () => {
    for (const t of sectionThemes.filter((t) => !t.bg.startsWith("#")))
      expect(gradientCatalogue.some((g) => g.key === t.bg)).toBe(true);
  });
});

describe("timing", () => {
  it.each([
    [1, 0.5, 1, 0.825],
    [0, 0.5, 1, 0.825],
    [Number.NaN, 0.5, 1, 0.825],
    [10, 0.5, 1, 2.475],
    [0.1, 0.5, 1, 0.20625],
    [1, 0, 1, 0.9825],
    [1, 0.5, 0.1, 0],
  ])("speed %f, transition %f s: content time at %f s is %f", (animSpeed, transDur, local, want) => {
    expect(sectionContentTime({ animSpeed, transDur }, local)).toBeCloseTo(want, 9);
  });

  it.each([
    ["single", 0, 2, 1.8],
    ["grid", 1, 0.1, 0],
    ["sequence", 0, 2, 2],
    ["sequence", 1, 2, 0],
    ["sequence", 1, 4, 2],
    ["carousel", 2, 5.5, 1.5],
  ] as const)("a %s video %i at %f s plays at %f s", (mediaLayout, index, local, want) => {
    const media = ["a", "b", "c"].map((file) => ({ file, kind: "video" as const, caption: "" }));
    expect(sectionMediaTime({ mediaLayout, media, duration: 6, transDur: 0.5 }, index, local)).toBeCloseTo(want, 9);
  });

  it("overlay sections running at t, in list order, with their own times", () => {
    const list = [
      section({ id: "a", mode: "overlay", at: 2, duration: 3 }),
      section({ id: "b", mode: "between", at: 2, duration: 3 }),
      section({ id: "c", mode: "overlay", at: 0, duration: 2 }),
      section({ id: "d", mode: "overlay", at: 4, duration: 1 }),
    ];
    expect(overlaySectionsAt(list, 2).map((a) => [a.section.id, a.local])).toEqual([
      ["a", 0],
      ["c", 2],
    ]);
    expect(overlaySectionsAt(list, 5).map((a) => [a.section.id, a.local])).toEqual([
      ["a", 3],
      ["d", 1],
    ]);
    expect(overlaySectionsAt(list, 5.01)).toEqual([]);
  });
});

describe("drawSection", () => {
  it.each([
    [0, 360],
    [640, 0.5],
    [Number.NaN, 360],
  ])("a %f × %f frame draws nothing", (W, H) => {
    const { env } = testEnv();
    const rec = recordingContext(640, 360);
    drawSection(rec.ctx, W, H, section(), 1, PROJECT, env, 0);
    expect(rec.calls).toEqual([]);
  });

  it("a between section with a video background draws as its theme, whatever is on the canvas", () => {
    const names = (prefill: string, bg: string) => {
      const { rec } = draw(section({ bg }), 1, { prefill });
      return JSON.stringify(rec.calls.slice(2));
    };
    expect(names("#ff0000", "video")).toEqual(names("#0000ff", "theme"));
    // As an overlay it frosts what is there.
    const { rec } = draw(section({ bg: "video", mode: "overlay", bgBlur: 0.25 }), 1);
    expect(rec.calls.some((c) => c.name === "drawImage")).toBe(true);
  });

  it("an overlay's frosting and darkening fade with the transitions", () => {
    const s = section({ bg: "video", mode: "overlay", bgBlur: 0.25, bgDim: 0.55, duration: 4, transDur: 0.5 });
    const darkness = (local: number) =>
      draw(s, local).draws.find((d) => d.name === "fillRect" && String(d.fillStyle).startsWith("rgba(0,0,0,"))?.fillStyle;
    const v = easeOutCubic(0.2);
    expect(darkness(0.1)).toBe(`rgba(0,0,0,${(0.9 * 0.55 * v).toFixed(3)})`);
    expect(darkness(2)).toBe(`rgba(0,0,0,${(0.9 * 0.55).toFixed(3)})`);
    expect(darkness(3.9)).toBe(`rgba(0,0,0,${(0.9 * 0.55 * v).toFixed(3)})`);
  });

  it("a wide frost runs on a smaller copy: one filtered draw at a fraction of the radius", () => {
    const s = section({ bg: "video", mode: "overlay", bgBlur: 0.5 });
    const { work, draws } = draw(s, 2, { W: 1920, H: 1080 });
    expect(draws.filter((d) => d.filter !== "none")).toEqual([]);
    const blurred = work.get("section-video-blur")!;
    const filters = blurred.calls.filter((c) => c.name === "filter=").map((c) => c.args[0]);
    // A radius of 21.6 px on a copy an eighth of the size, averaged down from mipmaps.
    expect(filters).toEqual(["blur(2.7px)"]);
    const copy = work.get("section-video")!.calls;
    expect(copy.some((c) => c.name === "imageSmoothingQuality=" && c.args[0] === "medium")).toBe(true);
  });

  it("a picture background without its picture draws #1c1c1e and keeps the ambient light", () => {
    const { draws, rec } = draw(section({ bg: "image", bgImage: "" }));
    expect(draws[0]).toMatchObject({ name: "fillRect", fillStyle: "#1c1c1e" });
    expect(rec.calls.some((c) => c.name === "globalCompositeOperation=" && c.args[0] === "soft-light")).toBe(true);
    const found = draw(section({ bg: "image", bgImage: "pic.png" })).rec;
    expect(found.calls.some((c) => c.name === "globalCompositeOperation=" && c.args[0] === "soft-light")).toBe(false);
  });

  it("textScale 3 draws as 1.6, 0.1 as 0.5", () => {
    const scales = (textScale: number) => {
      const seen: number[] = [];
      kindDrawers.title = (ctx) => seen.push(ctx.getTransform().a);
      draw(section({ textScale }));
      return seen;
    };
    expect(scales(3)).toEqual([1.6]);
    expect(scales(0.1)).toEqual([0.5]);
    expect(scales(0)).toEqual([1]);
  });

  it("the kind's drawer gets the content time, the inset box and capitals when asked", () => {
    const got: unknown[] = [];
    const drawer: KindDrawer = (_ctx, W, H, s, palette, c, box, _env, local) =>
      got.push({ W, H, title: s.title, subtitle: s.subtitle, accent: palette.accent, c, box, local });
    kindDrawers.title = drawer;
    draw(section({ uppercase: true, subtitle: "straße", animSpeed: 2, vPos: "bottom" }), 1.5);
    expect(got).toEqual([
      {
        W: 640,
        H: 360,
        title: "SECTION TITLE",
        subtitle: "STRASSE",
        accent: "#0a84ff",
        c: (1.5 - 0.175) * 2,
        box: { x: 64, y: 36, w: 512, h: 288 },
        local: 1.5,
      },
    ]);
  });

  it("a section shorter than two transitions never shows its chrome at full strength", () => {
    const s = section({ duration: 0.5, transDur: 0.5, frame: "line", progress: true });
    for (const local of [0.05, 0.25, 0.45]) {
      const frame = draw(s, local).draws.find((d) => d.name === "strokeRect")!;
      expect(frame.alpha).toBeLessThan(0.9);
      expect(frame.alpha).toBeCloseTo(Math.min(easeOutCubic(local / 0.5), easeOutCubic((0.5 - local) / 0.5)), 9);
    }
  });

  it("frame and progress bar fade with the cut-in but not with the words", () => {
    const s = section({ frame: "corners", progress: true, animSpeed: 0.25, duration: 4 });
    const at = (local: number) =>
      draw(s, local)
        .draws.filter((d) => d.name === "stroke" || d.name === "fillRect")
        .slice(-3);
    expect(at(0.25).map((d) => d.alpha)).toEqual([0.875, 0.875, 0.875]);
    expect(at(1).map((d) => d.alpha)).toEqual([1, 1, 1]);
    const bar = at(2)[2];
    expect(bar.args).toEqual([0, 360 - 2.16, 320, 2.16]);
  });

  it.each([
    ["tl", [18, 18]],
    ["tr", [640 - 18 - 86.4, 18]],
    ["bl", [18, 360 - 18 - 43.2]],
    ["br", [640 - 18 - 86.4, 360 - 18 - 43.2]],
    ["center", [(640 - 86.4) / 2, (360 - 43.2) / 2]],
  ] as const)("the logo in the %s corner", (logoPos, at) => {
    const { draws } = draw(section({ logo: "logo.png", logoPos, duration: 4 }), 2);
    const logo = draws.find((d) => d.name === "drawImage")!;
    (logo.args.slice(1) as number[]).forEach((v, i) => expect(v).toBeCloseTo([...at, 86.4, 43.2][i], 6));
  });

  it("an end card shows its logo above its words, never in the corner; a missing logo is skipped", () => {
    const drawn = draw(section({ kind: "endcard", logo: "logo.png", logoPos: "tr", motion: false }), 2, { W: 640, H: 360 }).rec;
    const logos = replayDraws(drawn.calls).filter((d) => d.name === "drawImage");
    expect(logos).toHaveLength(1);
    // Centred on the frame (drawn about its centre at 0.3·H), not in the top right corner.
    const [x, , w] = logos[0].args.slice(1) as number[];
    expect(x + w / 2).toBeCloseTo(0, 6);
    expect(draw(section({ logo: "missing.png" }), 2).draws.some((d) => d.name === "drawImage")).toBe(false);
  });

  it("a blurred cut-in draws the content unfiltered into a layer; its card frosts the frame at the right place", () => {
    const seen: string[] = [];
    kindDrawers.title = (ctx) => seen.push(String(ctx.filter));
    const { draws, work } = draw(section({ transIn: "blur", card: true, cardStyle: "frosted" }), 0.02, { W: 1920, H: 1080 });
    expect(seen).toEqual(["none"]);
    expect(draws.filter((d) => d.filter !== "none")).toEqual([]);
    const back = draws.filter((d) => d.name === "drawImage").at(-1)!;
    // The blurred content is laid over the whole frame in one draw.
    const [x, y, w, h] = back.args.slice(5) as number[];
    expect(x <= 0 && y <= 0 && x + w >= 1920 && y + h >= 1080).toBe(true);
    // The card spans x 148.8 … 1771.2 and y 86.4 … 1015.2 of the frame, the frost 24 pixels more,
    // copied from the frame itself, not from the layer.
    const copy = work.get("section-frost")!.calls.find((c) => c.name === "drawImage")!;
    expect((copy.args[0] as { width: number }).width).toBe(1920);
    const [sx, sy, sw, sh] = copy.args.slice(1, 5) as number[];
    expect([sx, sy]).toEqual([124, 62]);
    expect(sw).toBeGreaterThanOrEqual(1670);
    expect(sh).toBeGreaterThanOrEqual(976);
    expect(sectionState.behind).toBeNull();
  });

  it("section A then B draws as B alone", () => {
    const A = section({ textShadow: true, titleStyle: "gradient", theme: "sunset", accent2: "#ff0000", bg: "#ffffff" });
    const B = section({ theme: "mono", accent: "" });
    const states: unknown[] = [];
    kindDrawers.title = () => states.push(structuredClone({ ...sectionState, env: null }));
    const { env } = testEnv();
    const rec = recordingContext(640, 360);
    drawSection(rec.ctx, 640, 360, A, 1, PROJECT, env, 1);
    const before = rec.calls.length;
    drawSection(rec.ctx, 640, 360, B, 1, PROJECT, env, 1);
    const alone = recordingContext(640, 360);
    drawSection(alone.ctx, 640, 360, B, 1, PROJECT, testEnv().env, 1);
    // Gradients are fresh objects on every draw; their JSON form holds what was drawn.
    expect(JSON.stringify(rec.calls.slice(before))).toBe(JSON.stringify(alone.calls));
    expect(states[1]).toEqual(states[2]);
    expect(states[1]).toMatchObject({ textShadow: 0, titleStyle: { style: "solid", from: "#ffffff", to: "#ffffff" } });
  });

  it("two overlay sections running at once are drawn in list order", () => {
    const { env } = testEnv();
    const rec = recordingContext(640, 360);
    const list = [
      section({ mode: "overlay", bg: "#ff0000", motion: false }),
      section({ mode: "overlay", bg: "#00ff00", motion: false }),
    ];
    drawOverlaySections(rec.ctx, 640, 360, list, 1, PROJECT, env);
    rec.expectRestored();
    const fills = replayDraws(rec.calls)
      .filter((d) => d.name === "fillRect")
      .map((d) => d.fillStyle);
    expect(fills.filter((f) => f === "#ff0000" || f === "#00ff00")).toEqual(["#ff0000", "#00ff00"]);
  });
});

describe("recording-context sweep", () => {
  const options: Partial<Section>[] = [
    {},
    { bg: "video", mode: "overlay", bgBlur: 0.25, bgDim: 0.55, card: true, cardStyle: "frosted" },
    { bg: "image", bgImage: "pic.png", bgBlur: 0.5, bgDim: 0.4, logo: "logo.png", logoPos: "center" },
    { bg: "inherit", bgTint: "#ff0000", bgTintAmount: 0.5, frame: "mat", progress: true },
    { bg: "#ffffff", theme: "mono", accent: "", deco: "shapes", overlay: "noise", titleStyle: "outline" },
    { bg: "sunset", deco: "confetti", overlay: "stripes", transIn: "blur", transOut: "blur", duration: 0.5 },
    { deco: "rings", overlay: "rays", transIn: "wipe", transOut: "zoom", frame: "corners" },
    { deco: "particles", overlay: "dots", transIn: "slide", transOut: "slide", card: true, cardStyle: "outline" },
    { deco: "bubbles", overlay: "grid", transIn: "none", transOut: "none", card: true, cardStyle: "solid" },
    { deco: "blobs", overlay: "vignette", textShadow: true, uppercase: true, vPos: "top", kind: "hero" },
    // Stored extremes: each is something a hand-edited or older file may hold.
    { cardOpacity: 3, bgTintAmount: 7, overlayAmount: -2, decoAmount: 9, textScale: -4, tracking: 40, cardRadius: -1 },
    { transDur: -3, animSpeed: -1, duration: 0.5, logoSize: -2, logo: "logo.png", mediaShadow: 9, count: -5 },
    { accent: "not a colour", accent2: "", titleColor: "rgb(", bgTint: "", cardColor: "#12", theme: "unknown" },
    {
      anim: "letters",
      title: "👍🏽🇩🇪 a b",
      textScale: 1e6,
      mediaRadius: -3,
      mediaSize: -1,
      mediaFit: "contain",
      mediaBorder: true,
    },
    { anim: "blur", titleStyle: "gradient", tracking: -2, textScale: Number.NaN, cardStyle: "frosted", mediaShadow: -4 },
    { bgBlur: 40, bgDim: 9, bg: "video", mode: "overlay", deco: "confetti", decoAmount: 1 },
  ];
  const sizes: [number, number][] = [
    [1920, 1080],
    [1080, 1080],
    [1080, 1920],
    [1, 1],
  ];
  const times = [0, 0.01, 0.25, 1.4, 2.99, 3, 5, -1];
  // Content made of every primitive, sized and timed from the section, so its extremes reach them.
  const everyPrimitive: KindDrawer = (ctx, W, H, s, palette, c, box, env) => {
    const R = sectionState.R;
    // Sizes scaled by the stored text scale as it stands (huge, tiny or negative), when it is a number.
    const k = Number.isFinite(s.textScale) ? s.textScale : 1;
    const picture = sectionPicture(env, "pic.png");
    drawBadge(ctx, s.badge || "Badge", box.x, box.y, 0.024 * R * k, palette, s.textAlign, c / 0.5);
    ctx.font = sectionFont(700 * k, 0.11 * R * k, s.font);
    drawAnimatedParagraph(
      ctx,
      s.title,
      W / 2,
      0.4 * H,
      0.11 * R * k,
      box.w,
      palette.text,
      s.textAlign,
      s.anim,
      c / 0.7,
      1.08,
      true,
    );
    drawAnimatedLine(ctx, s.subtitle, W / 2, 0.6 * H, 0.04 * R, palette.dim, s.textAlign, s.anim, c - 0.3, s.tracking);
    drawCardPlate(
      ctx,
      box.x,
      box.y,
      box.w * s.mediaSize,
      box.h,
      R * s.cardRadius,
      s.cardStyle,
      palette.card,
      palette,
      s.cardOpacity,
    );
    ctx.save();
    applyMediaShadow(ctx, s);
    drawMediaTile(ctx, c > 1 ? picture : undefined, box.x, box.y, box.w / 3, box.h / 3, R * s.mediaRadius, s.mediaFit, palette);
    ctx.restore();
    strokeHairline(ctx, box.x, box.y, box.w / 3, box.h / 3, R * s.mediaRadius, s);
    drawMediaPlaceholder(ctx, box.x, box.y, box.w / 4, box.h / 4, -R, palette);
    drawAvatar(ctx, picture, W / 2, H / 2, 0.08 * R * k, palette, s.title);
    drawPillRow(ctx, s.items.length ? s.items : ["One", "Two"], W / 2, 0.8 * H, 0.03 * R, palette, c - 0.4, s.textAlign);
  };

  it.each(options.map((o, i) => [i, o] as const))("options %i draw in every size and at every time", (_i, patch) => {
    kindDrawers.title = everyPrimitive;
    for (const [W, H] of sizes) for (const local of times) draw(section(patch), local, { W, H, time: local * 7 - 3 });
  });
});

describe("needs", () => {
  it("files in drawing order, without repeats", () => {
    const s = section({
      bg: "image",
      bgImage: "bg.png",
      logo: "bg.png",
      media: [
        { file: "a.mp4", kind: "video", caption: "" },
        { file: "b.png", kind: "image", caption: "" },
      ],
    });
    expect(sectionFiles(s)).toEqual(["bg.png", "a.mp4", "b.png"]);
    expect(sectionFiles(section({ bg: "theme", bgImage: "bg.png" }))).toEqual([]);
  });

  it("faces: the section's font at three weights and the fixed faces of the kind", () => {
    const fonts = sectionFonts(section({ kind: "quote", font: "nunito" }));
    expect(fonts.filter((f) => f.includes('"Nunito"'))).toHaveLength(3);
    expect(fonts.some((f) => f.startsWith("700") && f.includes("Georgia"))).toBe(true);
    expect(sectionFonts(section({ kind: "code" })).some((f) => f.includes('"Cascadia Mono"'))).toBe(true);
    expect(sectionFonts(section({ kind: "cards" })).some((f) => f.includes('"Segoe UI Emoji"'))).toBe(true);
    expect(sectionFonts(section({ kind: "title" })).some((f) => f.includes("Emoji"))).toBe(false);
  });
});

describe("grain", () => {
  it("grey levels 100 to 209 from the byte index, the same every time", () => {
    const levels = sectionGrainLevels();
    expect(levels).toHaveLength(128 * 128);
    expect(Math.min(...levels)).toBeGreaterThanOrEqual(100);
    expect(Math.max(...levels)).toBeLessThanOrEqual(209);
    expect(new Set(levels).size).toBeGreaterThan(100);
    expect(sectionGrainLevels()).toEqual(levels);
  });
});
