import { describe, expect, it } from "vitest";
import { normalizeSection, sectionKinds } from "./elements/section";
import { sectionFromTemplate, sectionKindLabel, sectionTemplate, sectionTemplates } from "./sectionTemplates";

describe("section templates", () => {
  it("35 templates in the panel's order, with unique keys", () => {
    expect(sectionTemplates.map((t) => t.key)).toEqual([
      "title", "chapter", "stat", "list", "steps", "quote", "bar", "hbar", "line", "donut", "compare", "image",
      "gallery", "video", "side", "countdown", "timeline", "profile", "testimonial", "cards", "code", "checklist",
      "beforeafter", "endcard", "device", "hero", "split", "bento", "polaroid", "filmstrip", "logos", "kpi",
      "shortcut", "post", "chat",
    ]); // prettier-ignore
    expect(new Set(sectionTemplates.map((t) => t.key)).size).toBe(35);
  });

  it("every kind has a template", () => {
    expect(new Set(sectionTemplates.map((t) => t.kind))).toEqual(new Set(sectionKinds));
  });

  // A template value the reader would repair or drop would change when the project is saved and read.
  it.each(sectionTemplates.map((t) => [t.key, t] as const))("%s survives the project reader unchanged", (_key, template) => {
    const made = sectionFromTemplate(template, "z1", 2);
    expect(normalizeSection(JSON.parse(JSON.stringify(made)))).toEqual(made);
  });

  it("texts a patch leaves alone keep the defaults; the title defaults to Section title", () => {
    const chapter = sectionFromTemplate(sectionTemplate("polaroid")!, "a", 0);
    expect(chapter).toMatchObject({ kind: "polaroid", title: "Highlights", subtitle: "", body: "", at: 0, id: "a" });
    expect(sectionFromTemplate(sectionTemplate("bar")!, "b", 0).title).toBe("Section title");
    expect(sectionFromTemplate(sectionTemplate("stat")!, "c", 0).title).toBe("");
  });

  it("applies its patch over the defaults", () => {
    const s = sectionFromTemplate(sectionTemplate("countdown")!, "z", 4);
    expect(s).toMatchObject({ kind: "countdown", count: 3, title: "Ready?", subtitle: "Go!", anim: "pop", duration: 4.5 });
    expect(s).toMatchObject({ deco: "rings", decoAmount: 0.5, theme: "ink", mode: "between", at: 4 });
    const donut = sectionFromTemplate(sectionTemplate("donut")!, "d", 0);
    expect(donut.chart).toEqual({
      type: "donut",
      series: [
        { label: "Desktop", value: 62 },
        { label: "Mobile", value: 28 },
        { label: "Tablet", value: 10 },
      ],
      title: "Traffic",
      showValues: true,
      unit: "%",
    });
    const code = sectionFromTemplate(sectionTemplate("code")!, "e", 0);
    expect(code.body.split("\n")).toHaveLength(3);
    expect(code.body).toContain('export(edit, { codec: "h264" })');
    expect(code.font).toBe("mono");
  });

  it("sections made from one template share no list or object", () => {
    const t = sectionTemplate("list")!;
    const a = sectionFromTemplate(t, "a", 0);
    const b = sectionFromTemplate(t, "b", 0);
    a.items.push("Another");
    a.stat.value = 5;
    expect(b.items).toEqual(["Record any screen", "Zoom automatically", "Export in 4K"]);
    expect(sectionFromTemplate(t, "c", 0).items).toHaveLength(3);
    expect(b.stat.value).toBe(100);
  });

  it.each([
    ["chart", "Bar chart"],
    ["media", "Image"],
    ["title", "Title card"],
    ["kpi", "Numbers"],
  ] as const)("a %s section is named %s", (kind, label) => {
    expect(sectionKindLabel(kind)).toBe(label);
  });
});
