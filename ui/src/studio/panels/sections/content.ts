// Which content controls each section kind shows, and what their empty fields say.
import type { SectionKind } from "../../../model/elements/section";

type Kinds = readonly SectionKind[];

const has = (kinds: Kinds, kind: SectionKind) => kinds.includes(kind);

const badgeKinds: Kinds = ["title", "hero", "split", "stat", "endcard", "list", "kpi"];

const titleKinds: Kinds = [
  "title",
  "chapter",
  "list",
  "steps",
  "compare",
  "media",
  "stat",
  "timeline",
  "cards",
  "checklist",
  "device",
  "countdown",
  "code",
  "endcard",
  "profile",
  "testimonial",
  "hero",
  "split",
  "bento",
  "polaroid",
  "filmstrip",
  "logos",
  "kpi",
  "shortcut",
  "post",
  "chat",
];

const titlePlaceholders: Partial<Record<SectionKind, string>> = {
  stat: "Small label above",
  code: "File name",
  profile: "Name",
  testimonial: "Name",
  post: "Name",
  chat: "Contact name",
  countdown: "Line above the ring",
  logos: "Line above the logos",
};

const subtitleKinds: Kinds = ["title", "chapter", "quote", "profile", "testimonial", "endcard", "countdown", "hero", "post"];

const subtitlePlaceholders: Partial<Record<SectionKind, string>> = {
  chapter: "Chapter number",
  quote: "Attribution",
  profile: "Role",
  testimonial: "Role",
  post: "@handle",
  countdown: "Word at the end (Go!)",
};

export interface BodyControl {
  placeholder: string;
  rows: number;
  mono: boolean;
}

const bodyKinds: Kinds = ["quote", "chapter", "media", "profile", "testimonial", "code", "split", "post"];

const bodyPlaceholders: Partial<Record<SectionKind, string>> = {
  quote: "The quote",
  testimonial: "The quote",
  code: "Your code",
  profile: "One-line bio",
  post: "What the post says",
};

export interface ItemsEditor {
  heading: string;
  hint: string;
  placeholder: string;
}

const itemsKinds: Kinds = [
  "list",
  "steps",
  "checklist",
  "timeline",
  "cards",
  "profile",
  "endcard",
  "split",
  "bento",
  "polaroid",
  "logos",
  "kpi",
  "shortcut",
  "post",
  "chat",
];

const otherItems: ItemsEditor = { heading: "Items", hint: "One item per line.", placeholder: "One per line" };
const cardLine = "⚡ | Fast | Renders in real time";
const handles = { heading: "Handles", hint: "Handles or links, one per line — they become pills." };

const itemsTexts: Partial<Record<SectionKind, Partial<ItemsEditor>>> = {
  timeline: { heading: "Milestones", hint: "One milestone per line: date | what happened.", placeholder: "2024 | First users" },
  cards: { heading: "Cards", hint: "One card per line: emoji | title | one line. Up to four.", placeholder: cardLine },
  bento: {
    heading: "Text tiles",
    hint: "One tile per line: emoji | title | one line. Pictures take the big tiles first.",
    placeholder: cardLine,
  },
  profile: handles,
  endcard: handles,
  split: { heading: "Pills", hint: "Short words, one per line — they become pills under the text." },
  polaroid: { heading: "Captions", hint: "One caption per print, in order. A picture's own caption wins." },
  logos: { heading: "Wordmarks", hint: "Names without a picture, one per line — drawn as wordmarks." },
  kpi: {
    heading: "Numbers",
    hint: "One per line: value | label. 87%, $1.2M and 2.4x all count up.",
    placeholder: "87% | faster",
  },
  shortcut: { heading: "Shortcuts", hint: "One per line: Ctrl + Shift + R | what it does.", placeholder: "Ctrl + S | Save" },
  post: { heading: "Counts", hint: "Three counts: likes, comments, shares.", placeholder: "1.2k" },
  chat: {
    heading: "Messages",
    hint: "One message per line. Start with 'me |' for your side, 'them |' for theirs.",
    placeholder: "me | Hello!",
  },
};

export interface MediaStrip {
  heading: string;
  hint: string;
}

const mediaKinds: Kinds = [
  "media",
  "profile",
  "testimonial",
  "beforeafter",
  "device",
  "hero",
  "split",
  "bento",
  "polaroid",
  "filmstrip",
  "logos",
  "post",
  "chat",
];

const mediaHeadings: Partial<Record<SectionKind, string>> = {
  profile: "Photo",
  testimonial: "Photo",
  post: "Avatar",
  chat: "Avatar",
  hero: "Picture",
  split: "Picture",
  logos: "Logos",
  polaroid: "Prints",
  filmstrip: "Frames",
  bento: "Pictures",
};

const avatarHint = "The first picture becomes the round avatar. No picture: initials.";
const mediaHints: Partial<Record<SectionKind, string>> = {
  beforeafter: "The first picture is 'before', the second 'after'.",
  profile: avatarHint,
  testimonial: avatarHint,
  post: avatarHint,
  chat: "The first picture becomes the avatar above the messages.",
  hero: "The first picture fills the frame and drifts slowly.",
  split: "The first picture fills one half.",
  logos: "PNGs with transparency work best.",
};
const otherMediaHint = "Pictures and videos are copied next to the recording, so the project stays self-contained.";

const captionKinds: Kinds = ["media", "bento", "polaroid", "filmstrip"];
const shadowKinds: Kinds = ["media", "beforeafter", "device", "bento", "polaroid", "filmstrip", "hero", "split"];
const sizeKinds: Kinds = ["media", "polaroid", "filmstrip"];
const radiusKinds: Kinds = ["media", "beforeafter"];
const scrimKinds: Kinds = ["hero", "split"];

export interface ContentControls {
  badge: string | null;
  title: string | null;
  subtitle: string | null;
  body: BodyControl | null;
  items: ItemsEditor | null;
  media: MediaStrip | null;
  caption: boolean;
  mediaShadow: boolean;
  hairline: boolean;
  mediaSize: boolean;
  mediaRadius: boolean;
  scrim: boolean;
}

/** The content controls of a kind, each with its placeholder or texts, or null where it has none. */
export function contentControls(kind: SectionKind): ContentControls {
  const code = kind === "code";
  return {
    badge: has(badgeKinds, kind) ? "Badge above the title (optional)" : null,
    title: has(titleKinds, kind) ? (titlePlaceholders[kind] ?? "Title") : null,
    subtitle: has(subtitleKinds, kind) ? (subtitlePlaceholders[kind] ?? "Subtitle") : null,
    body: has(bodyKinds, kind) ? { placeholder: bodyPlaceholders[kind] ?? "Body text", rows: code ? 6 : 3, mono: code } : null,
    items: has(itemsKinds, kind) ? { ...otherItems, ...itemsTexts[kind] } : null,
    media: has(mediaKinds, kind) ? { heading: mediaHeadings[kind] ?? "Media", hint: mediaHints[kind] ?? otherMediaHint } : null,
    caption: has(captionKinds, kind),
    mediaShadow: has(shadowKinds, kind),
    hairline: has(shadowKinds, kind) && !has(scrimKinds, kind),
    mediaSize: has(sizeKinds, kind),
    mediaRadius: has(radiusKinds, kind),
    scrim: has(scrimKinds, kind),
  };
}
