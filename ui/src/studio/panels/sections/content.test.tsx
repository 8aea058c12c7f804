// @vitest-environment jsdom
import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { sectionDefaults, sectionKinds, type Section, type SectionKind } from "../../../model/elements/section";
import { SectionsPanel } from "./SectionsPanel";

afterEach(cleanup);

const BADGE = "Badge above the title (optional)";
const CARD_LINE = "⚡ | Fast | Renders in real time";
const BASE_ROWS = ["Placement", "Video under", "Length"];

interface Row {
  /** Placeholders of the text fields, top to bottom ("" for a field without one). */
  fields: string[];
  /** Sub-headings: the items editor's, the chart data's and the media strip's. */
  headings: string[];
  /** Labelled rows after placement, "Video under" and length. */
  rows: string[];
}

// Written from the panel's description, kind by kind.
const table: Record<SectionKind, Row> = {
  title: { fields: [BADGE, "Title", "Subtitle"], headings: [], rows: [] },
  chapter: { fields: ["Title", "Chapter number", "Body text"], headings: [], rows: [] },
  stat: {
    fields: [BADGE, "Small label above", "$", "", "%", "Label under the number"],
    headings: [],
    rows: ["Decimals", "Count up"],
  },
  list: { fields: [BADGE, "Title", "One per line"], headings: ["Items"], rows: ["Marker"] },
  quote: { fields: ["Attribution", "The quote"], headings: [], rows: [] },
  chart: { fields: ["Chart title", "Q1, 32\nQ2, 48", "%"], headings: ["Data"], rows: ["Unit", "Show values"] },
  media: { fields: ["Title", "Body text"], headings: ["Media"], rows: ["Size", "Rounding", "Shadow", "Hairline edge"] },
  compare: { fields: ["Title", "", "", "Left column", "Right column"], headings: [], rows: [] },
  steps: { fields: ["Title", "One per line"], headings: ["Items"], rows: [] },
  countdown: { fields: ["Line above the ring", "Word at the end (Go!)"], headings: [], rows: ["Count from"] },
  timeline: { fields: ["Title", "2024 | First users"], headings: ["Milestones"], rows: [] },
  profile: { fields: ["Name", "Role", "One-line bio", "One per line"], headings: ["Handles", "Photo"], rows: [] },
  testimonial: { fields: ["Name", "Role", "The quote"], headings: ["Photo"], rows: ["Stars"] },
  cards: { fields: ["Title", CARD_LINE], headings: ["Cards"], rows: [] },
  code: { fields: ["File name", "Your code"], headings: [], rows: [] },
  checklist: { fields: ["Title", "One per line"], headings: ["Items"], rows: [] },
  beforeafter: { fields: ["Before", "After"], headings: ["Media"], rows: ["Rounding", "Shadow", "Hairline edge"] },
  endcard: { fields: [BADGE, "Title", "Subtitle", "One per line", "Button text"], headings: ["Handles"], rows: [] },
  device: { fields: ["Title"], headings: ["Media"], rows: ["Shadow", "Hairline edge"] },
  hero: { fields: [BADGE, "Title", "Subtitle"], headings: ["Picture"], rows: ["Shadow", "Scrim"] },
  split: { fields: [BADGE, "Title", "Body text", "One per line"], headings: ["Pills", "Picture"], rows: ["Shadow", "Scrim"] },
  bento: { fields: ["Title", CARD_LINE], headings: ["Text tiles", "Pictures"], rows: ["Shadow", "Hairline edge"] },
  polaroid: { fields: ["Title", "One per line"], headings: ["Captions", "Prints"], rows: ["Size", "Shadow", "Hairline edge"] },
  filmstrip: { fields: ["Title"], headings: ["Frames"], rows: ["Size", "Shadow", "Hairline edge"] },
  logos: { fields: ["Line above the logos", "One per line"], headings: ["Wordmarks", "Logos"], rows: [] },
  kpi: { fields: [BADGE, "Title", "87% | faster"], headings: ["Numbers"], rows: [] },
  shortcut: { fields: ["Title", "Ctrl + S | Save"], headings: ["Shortcuts"], rows: [] },
  post: { fields: ["Name", "@handle", "What the post says", "1.2k"], headings: ["Counts", "Avatar"], rows: ["Verified mark"] },
  chat: { fields: ["Contact name", "me | Hello!"], headings: ["Messages", "Avatar"], rows: [] },
};

function content(kind: SectionKind, media: Section["media"] = []) {
  const s: Section = { ...sectionDefaults(), id: "s", kind, media };
  render(
    <SectionsPanel
      inserts={[s]}
      selected={s}
      fmtTime={String}
      fileUrl={(f) => `asset://${f}`}
      onAdd={vi.fn()}
      onSelect={vi.fn()}
      onPatch={vi.fn()}
      onRemove={vi.fn()}
      onDuplicate={vi.fn()}
      onPreview={vi.fn()}
      onImportMedia={vi.fn()}
      onImportPicture={vi.fn()}
    />,
  );
  // The content section is the third, after "Add section" and "Sections".
  return document.querySelectorAll(".acc")[2] as HTMLElement;
}

describe("content controls by kind", () => {
  it("covers every kind", () => {
    expect(Object.keys(table).sort()).toEqual([...sectionKinds].sort());
  });

  it.each(sectionKinds.map((k) => [k, table[k]] as const))("%s", (kind, row) => {
    const acc = content(kind);
    const fields = [...acc.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>("input[type=text], textarea")];
    expect(fields.map((f) => f.placeholder)).toEqual(row.fields);
    expect([...acc.querySelectorAll(".label-row")].map((h) => h.textContent)).toEqual(row.headings);
    expect([...acc.querySelectorAll(".row-label")].map((l) => l.textContent)).toEqual([...BASE_ROWS, ...row.rows]);
  });

  it.each([
    ["code", 6, true],
    ["quote", 3, false],
    ["media", 3, false],
  ] as const)("the %s body has %d rows, mono %s", (kind, rows, mono) => {
    const area = content(kind).querySelector<HTMLTextAreaElement>(`textarea[placeholder="${table[kind].fields.at(-1)}"]`)!;
    expect(area.rows).toBe(rows);
    expect(area.classList.contains("mono")).toBe(mono);
  });

  it.each([
    ["media", "Pictures and videos are copied next to the recording, so the project stays self-contained."],
    ["beforeafter", "The first picture is 'before', the second 'after'."],
    ["testimonial", "The first picture becomes the round avatar. No picture: initials."],
    ["chat", "The first picture becomes the avatar above the messages."],
    ["hero", "The first picture fills the frame and drifts slowly."],
    ["split", "The first picture fills one half."],
    ["logos", "PNGs with transparency work best."],
    ["device", "Pictures and videos are copied next to the recording, so the project stays self-contained."],
  ] as const)("the %s media strip's hint", (kind, hint) => {
    const acc = content(kind);
    const heading = [...acc.querySelectorAll(".label-row")].at(-1)!;
    expect(heading.querySelector(".hint-i")!.getAttribute("data-tip")).toBe(hint);
  });

  it.each([
    ["media", 1],
    ["bento", 1],
    ["polaroid", 1],
    ["filmstrip", 1],
    ["hero", 0],
    ["logos", 0],
  ] as const)("a %s picture has %d caption fields", (kind, captions) => {
    const acc = content(kind, [{ file: "rec-1.media-2.png", kind: "image", caption: "" }]);
    expect(acc.querySelectorAll('input[placeholder="Caption"]')).toHaveLength(captions);
    expect(acc.querySelector(".sp-media-tile img")!.getAttribute("src")).toBe("asset://rec-1.media-2.png");
  });
});

describe("every content control sends its own field", () => {
  // Controls that keep a whole record send it whole, with only their own entry changed.
  const ownKeys = (patch: Record<string, unknown>, s: Section) =>
    Object.entries(patch).flatMap(([k, v]) =>
      k === "stat" || k === "chart"
        ? Object.keys(v as object)
            .filter((f) => (v as Record<string, unknown>)[f] !== (s[k] as unknown as Record<string, unknown>)[f])
            .map((f) => `${k}.${f}`)
        : [k],
    );

  it.each(sectionKinds)("%s", (kind) => {
    const onPatch = vi.fn();
    const s: Section = { ...sectionDefaults(), id: "s", kind, media: [{ file: "a.png", kind: "image", caption: "" }] };
    render(
      <SectionsPanel
        inserts={[s]}
        selected={s}
        fmtTime={String}
        fileUrl={String}
        onAdd={vi.fn()}
        onSelect={vi.fn()}
        onPatch={onPatch}
        onRemove={vi.fn()}
        onDuplicate={vi.fn()}
        onPreview={vi.fn()}
        onImportMedia={vi.fn()}
        onImportPicture={vi.fn()}
      />,
    );
    const acc = document.querySelectorAll(".acc")[2] as HTMLElement;
    const placement = acc.querySelector(".insp-row")!;
    const controls = [
      ...acc.querySelectorAll<HTMLElement>("input, textarea, [role=switch], .seg-buttons > button:not(.active)"),
    ].filter((c) => !placement.contains(c));
    for (const c of controls) {
      if (c instanceof HTMLInputElement && c.type === "range")
        fireEvent.change(c, { target: { value: c.value === c.max ? c.min : c.max } });
      else if (c instanceof HTMLInputElement || c instanceof HTMLTextAreaElement) fireEvent.change(c, { target: { value: "7" } });
      else fireEvent.click(c);
    }
    expect(onPatch.mock.calls.length).toBe(controls.length);
    for (const [id, patch] of onPatch.mock.calls) {
      expect(id).toBe("s");
      expect(ownKeys(patch, s)).toHaveLength(1);
    }
  });
});
