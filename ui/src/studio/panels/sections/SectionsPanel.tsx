// The inspector's Sections tab: add a section from a template, pick one, edit what it says and how
// it looks. A view over the studio's state; its own state is the open sections and the placement
// of new sections.
import { useState } from "react";
import { IconDelete, IconPlay, IconPlus, LabelRow, SegmentedControl } from "../../../kit";
import type { Section } from "../../../model/elements/section";
import { sectionKindLabel, sectionTemplate } from "../../../model/sectionTemplates";
import { useAccordion, type SectionDrawer } from "../accordion";
import { ContentControls } from "./ContentControls";
import {
  BackgroundControls,
  CardControls,
  DecorationControls,
  MotionControls,
  TextControls,
  type PictureField,
} from "./LookControls";
import {
  backgroundCount,
  cardsCount,
  decorationCount,
  sectionChipLabel,
  textCount,
  type Placement,
  type SectionPatch,
} from "./rules";
import { TemplateIcon } from "./templateIcons";
import "../parts.css";
import "./sectionsPanel.css";

export interface SectionsPanelProps {
  inserts: readonly Section[];
  selected: Section | null;
  fmtTime: (seconds: number) => string;
  /** The displayable address of a file of the recordings folder. */
  fileUrl: (file: string) => string;
  onAdd: (template: string, placement: Placement) => void;
  onSelect: (id: string) => void;
  onPatch: (id: string, patch: SectionPatch) => void;
  onRemove: (id: string) => void;
  onDuplicate: (id: string) => void;
  onPreview: (id: string) => void;
  onImportMedia: (id: string) => void;
  onImportPicture: (id: string, field: PictureField) => void;
}

export const templateGroups: readonly { label: string; templates: readonly string[] }[] = [
  {
    label: "Words",
    templates: ["title", "chapter", "quote", "list", "steps", "checklist", "compare", "cards", "shortcut", "code"],
  },
  { label: "Numbers", templates: ["stat", "kpi", "bar", "hbar", "line", "donut", "timeline", "countdown"] },
  {
    label: "Pictures",
    templates: [
      "hero",
      "split",
      "bento",
      "image",
      "gallery",
      "polaroid",
      "filmstrip",
      "logos",
      "video",
      "side",
      "beforeafter",
      "device",
    ],
  },
  { label: "People", templates: ["profile", "testimonial", "post", "chat", "endcard"] },
];

const newPlacementOptions = [
  { key: "between", label: "In between", hint: "The recording pauses, the section plays, then the recording continues." },
  { key: "overlay", label: "Overlay", hint: "Plays over the recording, which keeps going underneath — voice and all." },
] as const;

type SectionKey = "add" | "list" | "content" | "background" | "decoration" | "text" | "cards" | "motion";

const firstOpen: Record<SectionKey, boolean> = {
  add: true,
  list: false,
  content: true,
  background: false,
  decoration: false,
  text: false,
  cards: false,
  motion: false,
};

export function SectionsPanel(props: SectionsPanelProps) {
  const { inserts, selected, fmtTime, onAdd, onSelect } = props;
  const section = useAccordion(firstOpen);
  const [placement, setPlacement] = useState<Placement>("between");

  return (
    <div className="sections-panel insp-section">
      {section(
        "add",
        "Add section",
        "Adds a section at the playhead, either in between (the recording waits) or as an overlay (it plays over the recording).",
        0,
        <>
          <SegmentedControl small value={placement} options={newPlacementOptions} onChange={setPlacement} />
          {templateGroups.map((g) => (
            <div className="sp-group" key={g.label}>
              <LabelRow>{g.label}</LabelRow>
              <div className="sp-templates">
                {g.templates.map((key) => {
                  const t = sectionTemplate(key);
                  return (
                    <button
                      key={key}
                      type="button"
                      className="sp-template tip"
                      data-tip={t?.hint}
                      onClick={() => onAdd(key, placement)}
                    >
                      <TemplateIcon template={key} />
                      <span>{t?.label ?? key}</span>
                    </button>
                  );
                })}
              </div>
            </div>
          ))}
        </>,
      )}
      {section(
        "list",
        "Sections",
        "Every section on the timeline, in order.",
        inserts.length,
        <>
          {inserts.length === 0 ? (
            <p className="sp-empty">No sections yet — pick one above.</p>
          ) : (
            <div className="sp-chips">
              {inserts.map((s) => (
                <button
                  key={s.id}
                  type="button"
                  className={s.id === selected?.id ? "sp-chip active" : "sp-chip"}
                  aria-pressed={s.id === selected?.id}
                  onClick={() => onSelect(s.id)}
                >
                  {sectionChipLabel(s, fmtTime)}
                </button>
              ))}
            </div>
          )}
          {selected ? (
            <div className="sp-actions">
              <button type="button" className="btn small btn-ghost" onClick={() => props.onPreview(selected.id)}>
                <IconPlay size={14} /> Play
              </button>
              <button type="button" className="btn small btn-ghost" onClick={() => props.onDuplicate(selected.id)}>
                <IconPlus size={14} /> Duplicate
              </button>
              <button type="button" className="btn small btn-danger" onClick={() => props.onRemove(selected.id)}>
                <IconDelete size={14} /> Remove
              </button>
            </div>
          ) : null}
        </>,
      )}
      {selected ? <SectionEditor {...props} s={selected} section={section} /> : null}
    </div>
  );
}

interface EditorProps extends SectionsPanelProps {
  s: Section;
  section: SectionDrawer<SectionKey>;
}

function SectionEditor({ s, section, fileUrl, onPatch, onImportMedia, onImportPicture }: EditorProps) {
  const patch = (p: SectionPatch) => onPatch(s.id, p);
  const importPicture = (field: PictureField) => onImportPicture(s.id, field);
  return (
    <>
      {section(
        "content",
        sectionKindLabel(s.kind),
        "What the section says and shows.",
        0,
        <ContentControls s={s} onPatch={patch} fileUrl={fileUrl} onImportMedia={() => onImportMedia(s.id)} />,
      )}
      {section(
        "background",
        "Background",
        "Theme colours, any colour or gradient, or your own picture.",
        backgroundCount(s),
        <BackgroundControls s={s} onPatch={patch} fileUrl={fileUrl} onImportPicture={importPicture} />,
      )}
      {section(
        "decoration",
        "Decoration",
        "Animated shapes behind the content, a frame, and your logo.",
        decorationCount(s),
        <DecorationControls s={s} onPatch={patch} fileUrl={fileUrl} onImportPicture={importPicture} />,
      )}
      {section(
        "text",
        "Text",
        "Font, colours, size and placement of everything the section says.",
        textCount(s),
        <TextControls s={s} onPatch={patch} />,
      )}
      {section(
        "cards",
        "Cards",
        "The glass card behind the content, and how the section's own cards look.",
        cardsCount(s),
        <CardControls s={s} onPatch={patch} />,
      )}
      {section(
        "motion",
        "Motion",
        "How the words arrive, and how the section cuts in and out of the recording.",
        0,
        <MotionControls s={s} onPatch={patch} />,
      )}
    </>
  );
}
