import { afterEach, describe, expect, it } from "vitest";
import { easeOutCubic } from "../../../base/easing";
import { replayDraws } from "../../../testing/canvasReplay";
import { recordingContext } from "../../../testing/recordingContext";
import { testEnv } from "../../../testing/renderEnv";
import { applyMediaShadow, drawAvatar, drawMediaTile, initialsOf } from "./media";
import { drawAnimatedLine, drawAnimatedParagraph, sectionEntrance } from "./motion";
import { drawBadge, drawCardPlate, frostBehind } from "./plates";
import { initialSectionState, sectionState, setSectionState } from "./state";
import type { SectionPalette } from "./util";

const dark: SectionPalette = { key: "ink", bg: "#1c1c1e", text: "#f5f5f7", dim: "#98989d", accent: "#0a84ff", card: "#333333" };

afterEach(() => setSectionState(initialSectionState()));

function recorded(draw: (ctx: CanvasRenderingContext2D) => void, width = 1920, height = 1080) {
  const rec = recordingContext(width, height);
  rec.ctx.font = "700 20.0px sans-serif";
  draw(rec.ctx);
  rec.expectRestored();
  return rec;
}

const texts = (rec: ReturnType<typeof recordingContext>) => replayDraws(rec.calls).filter((d) => d.name === "fillText");

describe("sectionEntrance", () => {
  it.each([
    ["fade", 0.5, { alpha: 0.875, dx: 0, dy: 0, scale: 1, blur: 0 }],
    ["rise", 0.5, { alpha: 0.875, dx: 0, dy: 0.125 * 100 * 0.9, scale: 1, blur: 0 }],
    ["pop", 0.2, { alpha: 0.6, dx: 0, dy: 0 }],
    ["slide", 0, { alpha: 0, dx: 300, dy: 0, scale: 1 }],
    ["blur", 0, { alpha: 0, scale: 1.06, blur: 35 }],
    ["wipe", 0.01, { alpha: 1, dx: 0, dy: 0, scale: 1, blur: 0 }],
    ["wipe", 0, { alpha: 0 }],
    ["zigzag", 0, { alpha: 0, dy: 50, scale: 1 }],
  ])("%s at %f", (key, p, want) => {
    const got = sectionEntrance(key, p, 100);
    for (const [k, v] of Object.entries(want)) expect(got[k as keyof typeof got]).toBeCloseTo(v, 9);
  });

  it("every entrance ends at rest", () => {
    for (const key of ["fade", "rise", "pop", "slide", "blur", "wipe", "other"])
      expect(sectionEntrance(key, 1, 100)).toEqual({ alpha: 1, dx: 0, dy: 0, scale: 1, blur: 0 });
  });
});

describe("drawAnimatedLine", () => {
  it.each(["rise", "letters", "typewriter", "wipe", "blur"])("%s draws nothing at progress 0, NaN or below", (anim) => {
    for (const p of [0, -1, Number.NaN])
      expect(texts(recorded((ctx) => drawAnimatedLine(ctx, "Hello", 0, 0, 20, "#fff", "left", anim, p)))).toEqual([]);
  });

  it("letters at half way: characters 0 to 7 show, 0 to 2 complete, 7 only just", () => {
    const rec = recorded((ctx) => drawAnimatedLine(ctx, "abcdefghij", 100, 50, 20, "#fff", "left", "letters", 0.5));
    const drawn = texts(rec);
    expect(drawn.map((d) => d.args[0])).toEqual([..."abcdefgh"]);
    // A character is complete once it stands at full size.
    const sizes = rec.calls.filter((c) => c.name === "scale").map((c) => c.args[0] as number);
    expect(sizes.slice(0, 3)).toEqual([1, 1, 1]);
    expect(sizes[3]).not.toBeCloseTo(1, 3);
    expect(drawn[7].alpha).toBeGreaterThan(0);
    expect(drawn[7].alpha).toBeLessThan(0.1);
  });

  it.each([
    ["toned thumb, flag, family", "👍🏽🇩🇪👨‍👩‍👧", ["👍🏽", "🇩🇪", "👨‍👩‍👧"]],
    ["accent", "e\u0301a", ["e\u0301", "a"]],
  ])("letters keep a %s whole", (_name, text, want) => {
    for (const anim of ["letters", "typewriter"]) {
      const drawn = texts(recorded((ctx) => drawAnimatedLine(ctx, text, 0, 0, 20, "#fff", "left", anim, 1)));
      expect(drawn.map((d) => d.args[0])).toEqual(want);
    }
  });

  it("the typewriter caret stands after the characters typed so far, without blinking", () => {
    // 10 characters of 10 px (the recording context measures half the font size); p 0.35 shows 5.
    const rec = recorded((ctx) => drawAnimatedLine(ctx, "abcdefghij", 100, 50, 20, "#fff", "left", "typewriter", 0.35));
    const caret = rec.calls.filter((c) => c.name === "fillRect");
    expect(caret).toHaveLength(1);
    expect(caret[0].args).toEqual([100 + 50 + 1, 50 - 8.4, 1.5, 16.8]);
    const done = recorded((ctx) => drawAnimatedLine(ctx, "abcdefghij", 100, 50, 20, "#fff", "left", "typewriter", 1));
    expect(done.calls.some((c) => c.name === "fillRect")).toBe(false);
  });

  it("gradient titles colour each letter between the two colours", () => {
    setSectionState({ ...initialSectionState(), titleStyle: { style: "gradient", from: "#000000", to: "#ffffff" } });
    const drawn = texts(recorded((ctx) => drawAnimatedLine(ctx, "ab", 0, 0, 20, "#f00", "left", "typewriter", 1, 0, true)));
    expect(drawn.map((d) => d.fillStyle)).toEqual(["#000000", "#808080"]);
  });

  it.each([
    ["left", 100],
    ["center", 75],
    ["right", 50],
  ])("a %s line starts at %i", (align, left) => {
    const drawn = texts(recorded((ctx) => drawAnimatedLine(ctx, "abcde", 100, 0, 20, "#fff", align, "typewriter", 1)));
    expect(drawn[0].args[1]).toBe(left);
  });

  it("a blurred entrance is drawn into a work layer and blurred there once", () => {
    const { env, work } = testEnv();
    setSectionState({ ...initialSectionState(), env });
    const rec = recorded((ctx) => drawAnimatedLine(ctx, "Blurred words", 400, 300, 40, "#fff", "center", "blur", 0.2, 1));
    const draws = replayDraws(rec.calls);
    expect(draws.filter((d) => d.name === "fillText")).toEqual([]);
    expect(draws.filter((d) => d.name === "drawImage").map((d) => d.filter)).toEqual(["none"]);
    const layers = [...work.entries()];
    const passes = layers.flatMap(([, l]) => l.calls.filter((c) => c.name === "fillText"));
    expect(passes).toHaveLength(1);
    const filters = layers.flatMap(([, l]) => l.calls.filter((c) => c.name === "filter=" && c.args[0] !== "none"));
    expect(filters).toHaveLength(1);
    // Without work canvases the filter goes on the draw itself.
    setSectionState(initialSectionState());
    const direct = replayDraws(
      recorded((ctx) => drawAnimatedLine(ctx, "Blurred", 400, 300, 40, "#fff", "center", "blur", 0.2)).calls,
    );
    expect(direct.filter((d) => d.name === "fillText").map((d) => d.filter)).toEqual(["blur(7.2px)"]);
  });
});

describe("drawAnimatedParagraph", () => {
  it("lines follow 0.12 apart: at 0.5 a three-line text is at 0.625, 0.475 and 0.325", () => {
    let height = 0;
    // Each word is 50 px wide, so a 60 px limit puts one word on each line.
    const rec = recorded(
      (ctx) => (height = drawAnimatedParagraph(ctx, "alpha bravo delta", 0, 100, 20, 60, "#fff", "left", "fade", 0.5)),
    );
    const drawn = texts(rec);
    expect(drawn.map((d) => d.args[0])).toEqual(["alpha", "bravo", "delta"]);
    drawn.forEach((d, m) => expect(d.alpha).toBeCloseTo(easeOutCubic([0.625, 0.475, 0.325][m]), 9));
    expect(height).toBeCloseTo(3 * 20 * 1.25, 9);
  });
});

describe("drawBadge", () => {
  it.each([
    ["", 1],
    ["New", 0],
  ])("%j at progress %f draws nothing and is 0 high", (text, p) => {
    const rec = recorded((ctx) => expect(drawBadge(ctx, text, 0, 0, 20, dark, "left", p)).toBe(0));
    expect(rec.calls).toEqual(rec.calls.filter((c) => c.name === "font="));
  });

  it.each([
    ["#ffffff", "rgba(255,255,255,0.92)", "#1d1d1f"],
    ["#0a84ff", "rgba(10,132,255,0.22)", "#0a84ff"],
  ])("accent %s: pill %s, text %s", (accent, pill, ink) => {
    let h = 0;
    const rec = recorded((ctx) => (h = drawBadge(ctx, "new", 100, 50, 20, { ...dark, accent }, "left", 1)));
    expect(h).toBe(38);
    const draws = replayDraws(rec.calls);
    expect(draws.find((d) => d.name === "fill")!.fillStyle).toBe(pill);
    const label = draws.find((d) => d.name === "fillText")!;
    expect(label.fillStyle).toBe(ink);
    expect(label.args).toEqual(["NEW", 116, 51]);
  });
});

describe("card plates", () => {
  it("frosting copies only the part of the canvas that exists, grown by 24 pixels", () => {
    const { env, work } = testEnv();
    setSectionState({ ...initialSectionState(), env });
    recorded((ctx) => frostBehind(ctx, -50, -50, 100, 80, 10), 400, 300);
    const copy = work.get("section-frost")!.calls.find((c) => c.name === "drawImage")!;
    expect(copy.args.slice(1, 5)).toEqual([0, 0, 74, 54]);
  });

  it("a wide frost blurs a smaller copy and draws it back unfiltered", () => {
    const { env, work } = testEnv();
    setSectionState({ ...initialSectionState(), env });
    const rec = recorded((ctx) => frostBehind(ctx, 100, 100, 1000, 600, 20));
    // The region is 1048 × 648; its blur of 22.7 px runs on a copy an eighth of the size,
    // averaged down from mipmaps.
    expect(work.get("section-frost")!.ctx.canvas.width).toBe(131);
    const copy = work.get("section-frost")!.calls;
    expect(copy.some((c) => c.name === "imageSmoothingQuality=" && c.args[0] === "medium")).toBe(true);
    const filters = work
      .get("section-frost-blur")!
      .calls.filter((c) => c.name === "filter=")
      .map((c) => c.args[0]);
    expect(filters).toEqual(["blur(2.8px) saturate(1.25)"]);
    const back = replayDraws(rec.calls).filter((d) => d.name === "drawImage");
    expect(back.map((d) => [d.filter, ...(d.args.slice(5) as number[])])).toEqual([["none", 76, 76, 1048, 648]]);
  });

  it.each([
    [1.5, 100],
    [100, 1.5],
  ])("a %f × %f plate frosts nothing", (w, h) => {
    const { env, work } = testEnv();
    setSectionState({ ...initialSectionState(), env });
    const rec = recorded((ctx) => frostBehind(ctx, 10, 10, w, h, 2), 400, 300);
    expect(work.has("section-frost")).toBe(false);
    expect(rec.calls.some((c) => c.name === "drawImage")).toBe(false);
  });

  it("a plate scaled below 2 pixels by the transform frosts nothing", () => {
    const { env, work } = testEnv();
    setSectionState({ ...initialSectionState(), env });
    recorded((ctx) => {
      ctx.save();
      ctx.scale(0.01, 0.01);
      frostBehind(ctx, 10, 10, 100, 100, 2);
      ctx.restore();
    });
    expect(work.has("section-frost")).toBe(false);
  });

  it.each([
    ["glass", true, true],
    ["frosted", true, true],
    ["solid", true, false],
    ["outline", false, false],
  ])("%s: shadow %s, gloss %s", (style, shadow, gloss) => {
    const { env, work } = testEnv();
    setSectionState({ ...initialSectionState(), env });
    const rec = recorded((ctx) => drawCardPlate(ctx, 100, 100, 300, 200, 12, style, "rgba(28,28,30,0.35)", dark, 0.6));
    // A shadow this wide is painted and kept, then laid from its canvas.
    const kept = new Set(
      [...work].filter(([name]) => name.startsWith("filter-layer-kept-shadows:")).map(([, r]) => r.ctx.canvas),
    );
    expect(rec.calls.some((c) => c.name === "drawImage" && kept.has(c.args[0] as HTMLCanvasElement))).toBe(shadow);
    expect(rec.calls.some((c) => c.name === "createLinearGradient")).toBe(gloss);
    expect(work.has("section-frost")).toBe(style === "frosted");
    expect(sectionState.behind).toBeNull();
  });

  it("a plate with a colour the canvas cannot read is see-through, not the last fill", () => {
    const rec = recorded((ctx) => {
      ctx.fillStyle = "#ff0000";
      drawCardPlate(ctx, 0, 0, 100, 100, 4, "solid", "not a colour", dark, 0);
    });
    const fills = rec.calls.filter((c) => c.name === "fillStyle=").map((c) => c.args[0]);
    expect(fills.slice(1, 3)).toEqual(["rgba(0,0,0,0)", "not a colour"]);
  });
});

describe("avatar and tiles", () => {
  it.each([
    ["Ada Lovelace", "AL"],
    ["  grace   brewster hopper ", "GB"],
    ["👍🏽 Fan", "👍🏽F"],
    ["🇩🇪 Team", "🇩🇪T"],
    ["émile zola", "ÉZ"],
    ["", ""],
  ])("initials of %j are %j", (name, want) => {
    expect(initialsOf(name)).toBe(want);
  });

  it("an avatar without a picture writes the initials in the accent's contrast colour", () => {
    const rec = recorded((ctx) => drawAvatar(ctx, undefined, 100, 100, 50, { ...dark, accent: "#ffd60a" }, "ada lovelace"));
    const label = replayDraws(rec.calls).find((d) => d.name === "fillText")!;
    expect(label.args[0]).toBe("AL");
    expect(label.fillStyle).toBe("#141414");
  });

  it("under a media shadow only the tile's plate casts it, not its picture or words", () => {
    const picture = { source: {} as CanvasImageSource, width: 200, height: 100 };
    for (const shown of [picture, undefined]) {
      const rec = recorded((ctx) => {
        ctx.save();
        applyMediaShadow(ctx, { mediaShadow: 0.7 });
        drawMediaTile(ctx, shown, 0, 0, 300, 200, 10, "contain", dark);
        ctx.restore();
      });
      const shadows: string[] = [];
      let colour = "rgba(0, 0, 0, 0)";
      for (const c of rec.calls) {
        if (c.name === "shadowColor=") colour = String(c.args[0]);
        if (c.name === "fill" || c.name === "drawImage" || c.name === "fillText") shadows.push(`${c.name} ${colour}`);
      }
      expect(shadows).toEqual(["fill rgba(0,0,0,0.385)", `${shown ? "drawImage" : "fillText"} transparent`]);
    }
  });

  it.each([
    ["cover", [-50, 0, 400, 200]],
    ["contain", [0, 25, 300, 150]],
  ])("a 2:1 picture in a 300 × 200 tile, %s", (fit, want) => {
    const picture = { source: {} as CanvasImageSource, width: 200, height: 100 };
    const rec = recorded((ctx) => drawMediaTile(ctx, picture, 0, 0, 300, 200, 10, fit, dark));
    expect(rec.calls.find((c) => c.name === "drawImage")!.args.slice(1)).toEqual(want);
  });
});
