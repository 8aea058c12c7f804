// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { sectionDefaults, type Section } from "../../../model/elements/section";
import { sectionTemplates } from "../../../model/sectionTemplates";
import { gradientCatalogue } from "../../../render/drawers/background";
import { formatChartData, parseChartData } from "./chartData";
import { SectionsPanel, templateGroups, type SectionsPanelProps } from "./SectionsPanel";
import type { SectionPatch } from "./rules";

afterEach(cleanup);

const section = (id: string, fields: Partial<Section> = {}): Section => ({ ...sectionDefaults(), id, ...fields });

function props(inserts: Section[], selected: Section | null): SectionsPanelProps {
  return {
    inserts,
    selected,
    fmtTime: (s) => `${s.toFixed(1)}s`,
    fileUrl: (f) => `asset://${f}`,
    onAdd: vi.fn(),
    onSelect: vi.fn(),
    onPatch: vi.fn(),
    onRemove: vi.fn(),
    onDuplicate: vi.fn(),
    onPreview: vi.fn(),
    onImportMedia: vi.fn(),
    onImportPicture: vi.fn(),
  };
}

function setup(inserts: Section[], selected: Section | null = null) {
  const p = props(inserts, selected);
  const view = render(<SectionsPanel {...p} />);
  return { p, view, user: userEvent.setup() };
}

/** A panel over a list of sections that takes its own patches and selections, as the studio does. */
function Live({ start, onPatch }: { start: Section[]; onPatch: (p: SectionPatch) => void }) {
  const [list, setList] = useState(start);
  const [selected, setSelected] = useState(start[0].id);
  return (
    <SectionsPanel
      {...props(list, null)}
      selected={list.find((s) => s.id === selected) ?? null}
      onSelect={setSelected}
      onPatch={(id, p) => {
        onPatch(p);
        setList((old) => old.map((s) => (s.id === id ? { ...s, ...p } : s)));
      }}
    />
  );
}

const acc = (title: string) => screen.getByText(title, { selector: ".acc-name" }).closest(".acc") as HTMLElement;
const open = async (user: ReturnType<typeof userEvent.setup>, title: string) => {
  if (!acc(title).classList.contains("open")) await user.click(acc(title).querySelector(".acc-head")!);
  return acc(title);
};
const patches = (p: SectionsPanelProps) => (p.onPatch as ReturnType<typeof vi.fn>).mock.calls.map(([, patch]) => patch);

describe("adding and listing", () => {
  it("groups the 35 templates and adds one with the chosen placement", async () => {
    const { p, user } = setup([]);
    const groups = [...acc("Add section").querySelectorAll(".sp-group")];
    expect(groups.map((g) => g.querySelector(".label-row")!.textContent)).toEqual(["Words", "Numbers", "Pictures", "People"]);
    expect(groups.map((g) => g.querySelectorAll(".sp-template").length)).toEqual([10, 8, 12, 5]);
    const keys = templateGroups.flatMap((g) => g.templates);
    expect([...keys].sort()).toEqual(sectionTemplates.map((t) => t.key).sort());
    const video = document.querySelector('[data-tip="Play a clip in between."]') as HTMLElement;
    expect(video.textContent).toBe("Video clip");
    await user.click(video);
    await user.click(screen.getByRole("button", { name: "Overlay" }));
    await user.click(video);
    expect((p.onAdd as ReturnType<typeof vi.fn>).mock.calls).toEqual([
      ["video", "between"],
      ["video", "overlay"],
    ]);
  });

  it("says when there are no sections", async () => {
    const { user } = setup([]);
    expect([...document.querySelectorAll(".acc-name")].map((n) => n.textContent)).toEqual(["Add section", "Sections"]);
    expect((await open(user, "Sections")).querySelector(".acc-body")!.textContent).toBe("No sections yet — pick one above.");
  });

  it("marks overlays and skipping sections on their chips whatever replace says", async () => {
    const list = [
      section("a", { at: 1, kind: "title" }),
      section("b", { at: 2, kind: "chart", replace: true }),
      section("c", { at: 3, kind: "media", mode: "overlay", replace: true }),
      section("d", { at: 4, kind: "stat", mode: "overlay" }),
    ];
    const { p, user } = setup(list, list[1]);
    await open(user, "Sections");
    const chips = [...document.querySelectorAll(".sp-chip")];
    expect(chips.map((c) => c.textContent)).toEqual([
      "1.0s · Title card",
      "2.0s · Bar chart · skip",
      "3.0s · Image · overlay",
      "4.0s · Big number · overlay",
    ]);
    expect(chips.map((c) => c.classList.contains("active"))).toEqual([false, true, false, false]);
    expect(acc("Sections").querySelector(".acc-count")!.textContent).toBe("4");
    await user.click(chips[2] as HTMLElement);
    for (const name of ["Play", "Duplicate", "Remove"]) await user.click(screen.getByRole("button", { name }));
    expect(p.onSelect).toHaveBeenCalledWith("c");
    expect([p.onPreview, p.onDuplicate, p.onRemove].map((f) => (f as ReturnType<typeof vi.fn>).mock.calls)).toEqual([
      [["b"]],
      [["b"]],
      [["b"]],
    ]);
  });

  it("opens the add grid and the content section at first", () => {
    const s = section("a", { kind: "quote" });
    setup([s], s);
    const opened = [...document.querySelectorAll(".acc.open .acc-name")].map((n) => n.textContent);
    expect(opened).toEqual(["Add section", "Quote"]);
  });
});

describe("placement", () => {
  it.each([
    [{ mode: "overlay", bg: "image" }, "In between", { mode: "between" }],
    [{ mode: "overlay", bg: "video" }, "In between", { mode: "between", bg: "theme" }],
    [{ mode: "between", bg: "theme" }, "Overlay", { mode: "overlay", bg: "video", bgDim: 0.55, bgBlur: 0.25 }],
    [{ mode: "between", bg: "#223344" }, "Overlay", { mode: "overlay" }],
    [{ mode: "between", bg: "inherit" }, "Overlay", { mode: "overlay" }],
  ] as const)("%j, choosing %s, sends %j", async (fields, choice, patch) => {
    const s = section("a", fields);
    const { p, user } = setup([s], s);
    const row = within(acc("Title card")).getByText("Placement").closest(".insp-row") as HTMLElement;
    await user.click(within(row).getByRole("button", { name: choice }));
    expect(patches(p)).toEqual([patch]);
  });

  it("offers pause or skip only in between", async () => {
    const s = section("a");
    const { p, user } = setup([s], s);
    await user.click(screen.getByRole("button", { name: "Skip" }));
    expect(patches(p)).toEqual([{ replace: true }]);
    cleanup();
    const o = section("o", { mode: "overlay" });
    setup([o], o);
    expect(screen.queryByText("Video under")).toBeNull();
  });
});

describe("background", () => {
  it.each([
    ["theme", "Theme"],
    ["inherit", "Project"],
    ["image", "Picture"],
    ["video", "Video"],
    ["#ff0000", "Colour"],
    ["aurora", "Gradient"],
  ])("bg %s reads as %s", async (bg, label) => {
    const s = section("a", { bg, mode: "overlay" });
    const { user } = setup([s], s);
    await open(user, "Background");
    expect(acc("Background").querySelector(".seg-buttons .active")!.textContent).toBe(label);
    expect(acc("Background").querySelector(".acc-count")?.textContent ?? "0").toBe(bg === "theme" ? "0" : "1");
  });

  it("offers Video only to overlays", async () => {
    for (const [mode, first] of [
      ["overlay", "Video"],
      ["between", "Theme"],
    ] as const) {
      const s = section("a", { mode });
      const { user } = setup([s], s);
      await open(user, "Background");
      expect(acc("Background").querySelector(".seg-buttons button")!.textContent).toBe(first);
      cleanup();
    }
  });

  it.each([
    [{ bg: "theme", bgDim: 0, bgBlur: 0 }, "Video", { bg: "video", bgDim: 0.55, bgBlur: 0.25 }],
    [{ bg: "theme", bgDim: 0.2, bgBlur: 0.7 }, "Video", { bg: "video", bgDim: 0.2, bgBlur: 0.7 }],
    [{ bg: "video" }, "Theme", { bg: "theme" }],
    [{ bg: "theme" }, "Project", { bg: "inherit" }],
    [{ bg: "theme" }, "Colour", { bg: "#1c1c1e" }],
    [{ bg: "theme" }, "Gradient", { bg: gradientCatalogue[0].key }],
    [{ bg: "theme", bgImage: "rec-1.media-5.jpg" }, "Picture", { bg: "image" }],
  ] as const)("%j, choosing %s, sends %j", async (fields, choice, patch) => {
    const s = section("a", { mode: "overlay", ...fields });
    const { p, user } = setup([s], s);
    await open(user, "Background");
    await user.click(within(acc("Background")).getByRole("button", { name: choice }));
    expect(patches(p)).toEqual([patch]);
    expect(p.onImportPicture).not.toHaveBeenCalled();
  });

  it.each([
    ["#336699", "Colour"],
    ["aurora", "Gradient"],
  ])("choosing %s's own kind %s again keeps it", async (bg, kind) => {
    const s = section("a", { bg });
    const { p, user } = setup([s], s);
    await open(user, "Background");
    await user.click(within(acc("Background")).getByRole("button", { name: kind }));
    expect(p.onPatch).not.toHaveBeenCalled();
  });

  it("asks for a picture when there is none, and a cancelled one leaves the kind", async () => {
    const s = section("a", { bg: "#336699" });
    const { p, user } = setup([s], s);
    await open(user, "Background");
    await user.click(within(acc("Background")).getByRole("button", { name: "Picture" }));
    expect(p.onImportPicture).toHaveBeenCalledWith("a", "bgImage");
    expect(p.onPatch).not.toHaveBeenCalled();
    expect(acc("Background").querySelector(".seg-buttons .active")!.textContent).toBe("Colour");
  });

  it.each([
    ["image", true],
    ["video", true],
    ["#123456", false],
    ["aurora", false],
    ["theme", false],
    ["inherit", false],
  ])("with bg %s Blur and Darken show: %s", async (bg, shown) => {
    const s = section("a", { bg, mode: "overlay", bgImage: "p.png" });
    const { user } = setup([s], s);
    const b = await open(user, "Background");
    const labels = [...b.querySelectorAll(".row-label")].map((l) => l.textContent);
    expect(labels.includes("Blur")).toBe(shown);
    expect(labels.includes("Darken")).toBe(shown);
  });

  it("sets the theme and its accent from a theme dot", async () => {
    const s = section("a", { theme: "ink" });
    const { p, user } = setup([s], s);
    await open(user, "Background");
    const dusk = screen.getByRole("button", { name: "Dusk" });
    expect(dusk.style.background).toContain("linear-gradient");
    expect(screen.getByRole("button", { name: "Graphite" }).classList.contains("active")).toBe(true);
    await user.click(dusk);
    expect(patches(p)).toEqual([{ theme: "dusk", accent: "#ff9f0a" }]);
  });
});

describe("text colours, counts", () => {
  it("turns custom text colours on with their two starting colours and off empty", async () => {
    const sent = vi.fn();
    render(<Live start={[section("a")]} onPatch={sent} />);
    const user = userEvent.setup();
    const text = await open(user, "Text");
    const toggle = () =>
      within(acc("Text")).getByText("Custom text colours").closest(".insp-row")!.querySelector("[role=switch]")!;
    expect(within(text).queryByText("Headings")).toBeNull();
    await user.click(toggle());
    const headings = within(acc("Text")).getByText("Headings").closest(".insp-row")!;
    expect(headings.querySelector(".dot-swatch.active")!.getAttribute("aria-label")).toBe("#ffffff");
    await user.click(toggle());
    expect(sent.mock.calls).toEqual([[{ titleColor: "#ffffff", bodyColor: "#cfcbc0" }], [{ titleColor: "", bodyColor: "" }]]);
  });

  it("shows the heading colour on the body row while the body colour is empty", async () => {
    const s = section("a", { titleColor: "#0a84ff", bodyColor: "" });
    const { user } = setup([s], s);
    const text = await open(user, "Text");
    const body = within(text).getByText("Body").closest(".insp-row")!;
    expect(body.querySelector(".dot-swatch.active")!.getAttribute("aria-label")).toBe("#0a84ff");
  });

  it.each([
    [{}, "0", "0", "0"],
    [{ deco: "rings", logo: "l.png", frame: "mat" }, "3", "0", "0"],
    [{ titleStyle: "gradient", badge: "New", textShadow: true, tracking: 0.05 }, "0", "4", "0"],
    [{ tracking: 0, card: true, cardStyle: "solid" }, "0", "0", "2"],
  ] as const)("%j counts decoration %s, text %s, cards %s", (fields, deco, text, cards) => {
    // The defaults track a little negative, which counts.
    const s = section("a", { tracking: 0, ...fields });
    setup([s], s);
    const count = (t: string) => acc(t).querySelector(".acc-count")?.textContent ?? "0";
    expect([count("Decoration"), count("Text"), count("Cards")]).toEqual([deco, text, cards]);
  });
});

describe("chart data", () => {
  it.each([
    ["Q1", [{ label: "Q1", value: 0 }]],
    [", 5\nQ2, 3", [{ label: "Q2", value: 3 }]],
    ["A, 2, red", [{ label: "A", value: 2 }]],
    ["A, 2, #f00", [{ label: "A", value: 2, color: "#f00" }]],
    [
      "A, x\n\n B ,  -1.5 ",
      [
        { label: "A", value: 0 },
        { label: "B", value: -1.5 },
      ],
    ],
    ["A,", [{ label: "A", value: 0 }]],
  ])("%j gives %j", (text, series) => {
    expect(parseChartData(text)).toEqual(series);
  });

  it("writes points back joined by commas, the colour only when set", () => {
    expect(
      formatChartData([
        { label: "Q1", value: 32 },
        { label: "Q2", value: 4.5, color: "#30d158" },
      ]),
    ).toBe("Q1, 32\nQ2, 4.5, #30d158");
  });

  it("keeps what is typed, a new line and a half-typed number included", async () => {
    const sent = vi.fn();
    render(<Live start={[section("a", { kind: "chart" })]} onPatch={sent} />);
    const user = userEvent.setup();
    const area = screen.getByRole("textbox", { name: "Data" }) as HTMLTextAreaElement;
    await user.click(area);
    await user.keyboard("Q1, 3{Enter}Q2, 4.5");
    expect(area.value).toBe("Q1, 3\nQ2, 4.5");
    const last = sent.mock.calls.at(-1)![0] as SectionPatch;
    expect(last.chart!.series).toEqual([
      { label: "Q1", value: 3 },
      { label: "Q2", value: 4.5 },
    ]);
    expect(Object.keys(last)).toEqual(["chart"]);
  });

  it("reads the stored data again for another section and after an undo", () => {
    const a = section("a", { kind: "chart", chart: { ...sectionDefaults().chart, series: [{ label: "A", value: 1 }] } });
    const b = section("b", { kind: "chart", chart: { ...sectionDefaults().chart, series: [{ label: "B", value: 2 }] } });
    const p = props([a, b], a);
    const { rerender } = render(<SectionsPanel {...p} />);
    const area = () => (screen.getByRole("textbox", { name: "Data" }) as HTMLTextAreaElement).value;
    fireEvent.change(screen.getByRole("textbox", { name: "Data" }), { target: { value: "A, 1\nC" } });
    // The studio has not stored the change yet: the draft stays.
    rerender(<SectionsPanel {...p} />);
    expect(area()).toBe("A, 1\nC");
    rerender(<SectionsPanel {...p} selected={b} />);
    expect(area()).toBe("B, 2");
    const undone = { ...b, chart: { ...b.chart, series: [{ label: "Z", value: 9 }] } };
    rerender(<SectionsPanel {...p} inserts={[a, undone]} selected={undone} />);
    expect(area()).toBe("Z, 9");
  });
});

describe("stat value", () => {
  it.each([
    ["-2", -2],
    ["1.5", 1.5],
    ["4.", 4],
    ["abc", 0],
  ])("typing %j stores %d and keeps the text", async (typed, value) => {
    const sent = vi.fn();
    render(<Live start={[section("a", { kind: "stat" })]} onPatch={sent} />);
    const user = userEvent.setup();
    const field = screen.getByRole("textbox", { name: "Value" }) as HTMLInputElement;
    await user.clear(field);
    await user.type(field, typed);
    expect(field.value).toBe(typed);
    expect((sent.mock.calls.at(-1)![0] as SectionPatch).stat!.value).toBe(value);
  });

  it("stores 0 when emptied and keeps the other stat fields", async () => {
    const sent = vi.fn();
    const stat = { value: 87, prefix: "$", suffix: "%", label: "faster", decimals: 1, countUp: false };
    render(<Live start={[section("a", { kind: "stat", stat })]} onPatch={sent} />);
    const field = screen.getByRole("textbox", { name: "Value" }) as HTMLInputElement;
    await userEvent.setup().clear(field);
    expect(field.value).toBe("");
    expect(sent.mock.calls.at(-1)![0]).toEqual({ stat: { ...stat, value: 0 } });
  });
});

describe("items and media", () => {
  it("replaces the items with the lines, empty ones kept", () => {
    const s = section("a", { kind: "list", items: ["One", "Two"] });
    const { p } = setup([s], s);
    const area = screen.getByPlaceholderText("One per line") as HTMLTextAreaElement;
    expect(area.rows).toBe(3);
    fireEvent.change(area, { target: { value: "One\n\nThree\n" } });
    expect(patches(p)).toEqual([{ items: ["One", "", "Three", ""] }]);
  });

  it.each([
    [0, 2],
    [1, 2],
    [3, 4],
    [9, 7],
  ])("an items editor over %d items has %d rows", (n, rows) => {
    const s = section("a", { kind: "steps", items: Array.from({ length: n }, (_, i) => `Item ${i}`) });
    setup([s], s);
    expect((screen.getByPlaceholderText("One per line") as HTMLTextAreaElement).rows).toBe(rows);
  });

  it("removes a picture, edits a caption and imports more", async () => {
    const media: Section["media"] = [
      { file: "a.png", kind: "image", caption: "" },
      { file: "b.mp4", kind: "video", caption: "Clip" },
    ];
    const s = section("s", { kind: "media", media });
    const { p, user } = setup([s], s);
    const video = document.querySelector(".sp-media-tile video") as HTMLVideoElement;
    expect([video.getAttribute("src"), video.muted]).toEqual(["asset://b.mp4", true]);
    fireEvent.change(screen.getAllByPlaceholderText("Caption")[0], { target: { value: "First" } });
    await user.click(document.querySelectorAll<HTMLElement>(".sp-media-remove")[1]);
    await user.click(screen.getByRole("button", { name: "Add" }));
    expect(patches(p)).toEqual([{ media: [{ ...media[0], caption: "First" }, media[1]] }, { media: [media[0]] }]);
    expect(p.onImportMedia).toHaveBeenCalledWith("s");
  });

  it("names the fit Colour and Mono for logos", () => {
    const s = section("s", { kind: "logos" });
    setup([s], s);
    expect(screen.getByRole("button", { name: "Mono" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Fit" })).toBeNull();
  });

  it("imports and clears a logo", async () => {
    const s = section("s", { logo: "logo.png" });
    const { p, user } = setup([s], s);
    const deco = await open(user, "Decoration");
    await user.click(within(deco).getByRole("button", { name: "Replace logo…" }));
    await user.click(within(deco).getByRole("button", { name: "Clear" }));
    expect(p.onImportPicture).toHaveBeenCalledWith("s", "logo");
    expect(patches(p)).toEqual([{ logo: "" }]);
  });
});

describe("every look control", () => {
  it("sends its own field, and only the theme, colours-on and video choices send more", async () => {
    const s = section("a", {
      mode: "overlay",
      bg: "#336699",
      bgImage: "p.png",
      logo: "l.png",
      deco: "rings",
      overlay: "dots",
      card: true,
      bgTintAmount: 0.5,
      titleStyle: "gradient",
    });
    const { p, user } = setup([s], s);
    const titles = ["Background", "Decoration", "Text", "Cards", "Motion"];
    for (const t of titles) await open(user, t);
    const controls = titles.flatMap((t) => [
      ...acc(t).querySelectorAll<HTMLElement>(
        "input[type=range], [role=switch], .seg-buttons > button:not(.active), .dot-swatch:not(.active), .sp-theme:not(.active), .sp-gradient, .sp-chip:not(.active)",
      ),
    ]);
    for (const c of controls) {
      if (c instanceof HTMLInputElement) fireEvent.change(c, { target: { value: c.value === c.max ? c.min : c.max } });
      else fireEvent.click(c);
    }
    const sent = patches(p);
    expect(sent).toHaveLength(controls.length);
    const multi = sent.filter((patch) => Object.keys(patch).length > 1).map((patch) => Object.keys(patch).sort().join(","));
    expect(new Set(multi)).toEqual(new Set(["accent,theme", "bg,bgBlur,bgDim", "bodyColor,titleColor"]));
    const fields = new Set(sent.flatMap((patch) => Object.keys(patch)));
    for (const f of [
      "bg",
      "bgBlur",
      "bgDim",
      "bgTintAmount",
      "bgTint",
      "overlay",
      "overlayAmount",
      "motion",
      "deco",
      "decoAmount",
      "frame",
      "progress",
      "logoPos",
      "logoSize",
      "textScale",
      "tracking",
      "titleStyle",
      "accent",
      "accent2",
      "textAlign",
      "vPos",
      "uppercase",
      "textShadow",
      "accentBar",
      "cardStyle",
      "cardRadius",
      "card",
      "cardColor",
      "cardOpacity",
      "anim",
      "animSpeed",
      "transIn",
      "transOut",
      "transDur",
    ])
      expect(fields.has(f), f).toBe(true);
  });
});

describe("kind controls", () => {
  const stat = sectionDefaults().stat;
  const chart = sectionDefaults().chart;
  const click = (name: string) => () => fireEvent.click(within(acc(contentTitle())).getByRole("button", { name }));
  const type = (placeholder: string, value: string) => () =>
    fireEvent.change(within(acc(contentTitle())).getByPlaceholderText(placeholder), { target: { value } });
  const slide = (label: string, value: number) => () =>
    fireEvent.change(
      within(acc(contentTitle())).getByText(label, { selector: ".row-label" }).closest(".insp-row")!.querySelector("input")!,
      { target: { value: String(value) } },
    );
  const toggle = (label: string) => () =>
    fireEvent.click(
      within(acc(contentTitle()))
        .getByText(label, { selector: ".row-label" })
        .closest(".insp-row")!
        .querySelector("[role=switch]")!,
    );
  const contentTitle = () => document.querySelectorAll(".acc-name")[2].textContent!;

  it.each([
    ["list", click("Number"), { bullet: "number" }],
    ["post", toggle("Verified mark"), { verified: true }],
    ["countdown", slide("Count from", 7), { count: 7 }],
    ["testimonial", slide("Stars", 3.5), { rating: 3.5 }],
    ["endcard", type("Button text", "Join"), { cta: "Join" }],
    ["device", click("Phone"), { device: "phone" }],
    ["beforeafter", type("After", "Later"), { heads: ["Before", "Later"] }],
    ["compare", type("Right column", "a\nb"), { items2: ["a", "b"] }],
    ["media", click("Beside text"), { mediaLayout: "side" }],
    ["media", click("Fit"), { mediaFit: "contain" }],
    ["logos", click("Mono"), { mediaFit: "contain" }],
    ["media", slide("Rounding", 0.12), { mediaRadius: 0.12 }],
    ["hero", slide("Scrim", 0.3), { scrim: 0.3 }],
    ["bento", toggle("Hairline edge"), { mediaBorder: false }],
    ["stat", type("$", "€"), { stat: { ...stat, prefix: "€" } }],
    ["stat", slide("Decimals", 2), { stat: { ...stat, decimals: 2 } }],
    ["stat", toggle("Count up"), { stat: { ...stat, countUp: false } }],
    ["chart", click("Rows"), { chart: { ...chart, type: "hbar" } }],
    ["chart", type("Chart title", "Reach"), { chart: { ...chart, title: "Reach" } }],
    ["chart", toggle("Show values"), { chart: { ...chart, showValues: false } }],
    ["title", type("Badge above the title (optional)", "New"), { badge: "New" }],
    ["chapter", type("Chapter number", "02"), { subtitle: "02" }],
    ["code", type("Your code", "let a = 1;"), { body: "let a = 1;" }],
  ] as const)("%s: %#", (kind, act, patch) => {
    const s = section("s", { kind });
    const { p } = setup([s], s);
    act();
    expect(patches(p)).toEqual([patch]);
  });
});
