// The templates new sections are made from: a kind and a patch over the section defaults.
import { sectionDefaults, type Section, type SectionFields, type SectionKind } from "./elements/section";

export interface SectionTemplate {
  key: string;
  label: string;
  kind: SectionKind;
  /** Shown on the template's tile. */
  hint: string;
  patch: Partial<SectionFields>;
}

/** The title every new section starts with unless its template names another. */
export const newSectionTitle = "Section title";

const HANDLE = "@yourname";

const row = (key: string, label: string, kind: SectionKind, hint: string, patch: Partial<SectionFields>): SectionTemplate => ({
  key,
  label,
  kind,
  hint,
  patch,
});

const series = (...points: [string, number][]) => points.map(([label, value]) => ({ label, value }));

export const sectionTemplates: readonly SectionTemplate[] = [
  row("title", "Title card", "title", "Big headline with a subtitle.", {
    title: "Section title",
    subtitle: "A short line underneath",
    anim: "rise",
    duration: 3,
  }),
  row("chapter", "Chapter", "chapter", "Numbered chapter marker.", {
    title: "Getting started",
    subtitle: "01",
    anim: "slide",
    duration: 2.5,
  }),
  row("stat", "Big number", "stat", "One number that counts up.", {
    title: "",
    stat: { value: 87, prefix: "", suffix: "%", label: "faster than before", decimals: 0, countUp: true },
    anim: "pop",
    duration: 3.5,
  }),
  row("list", "Bullet list", "list", "Points appear one by one.", {
    title: "What you'll learn",
    items: ["Record any screen", "Zoom automatically", "Export in 4K"],
    anim: "rise",
    duration: 5,
  }),
  row("steps", "Steps", "steps", "Numbered steps on a line.", {
    title: "Three steps",
    items: ["Record", "Edit", "Share"],
    anim: "pop",
    duration: 5,
  }),
  row("quote", "Quote", "quote", "Pull quote with attribution.", {
    body: "Simplicity is the ultimate sophistication.",
    subtitle: "Author Name",
    anim: "letters",
    duration: 4.5,
    font: "serif",
  }),
  row("bar", "Bar chart", "chart", "Bars grow in.", {
    chart: {
      type: "bar",
      series: series(["Q1", 32], ["Q2", 48], ["Q3", 61], ["Q4", 84]),
      title: "Growth",
      showValues: true,
      unit: "",
    },
    duration: 5,
  }),
  row("hbar", "Ranking", "chart", "Horizontal bars.", {
    chart: {
      type: "hbar",
      series: series(["Pelko", 96], ["Others", 58], ["Basic", 31]),
      title: "Score",
      showValues: true,
      unit: "",
    },
    duration: 5,
  }),
  row("line", "Line chart", "chart", "A line draws itself.", {
    chart: {
      type: "line",
      series: series(["Jan", 12], ["Feb", 18], ["Mar", 15], ["Apr", 29], ["May", 41], ["Jun", 55]),
      title: "Users",
      showValues: false,
      unit: "",
    },
    duration: 5,
  }),
  row("donut", "Donut", "chart", "Share of a whole.", {
    chart: {
      type: "donut",
      series: series(["Desktop", 62], ["Mobile", 28], ["Tablet", 10]),
      title: "Traffic",
      showValues: true,
      unit: "%",
    },
    duration: 5,
  }),
  row("compare", "Compare", "compare", "Two columns, side by side.", {
    title: "Before vs after",
    heads: ["Before", "After"],
    items: ["Manual zooms", "Shaky cursor", "Hours of editing"],
    items2: ["Automatic zooms", "Buttery cursor", "Minutes"],
    anim: "rise",
    duration: 6,
  }),
  row("image", "Image", "media", "One or more pictures.", { mediaLayout: "single", title: "", anim: "pop", duration: 4 }),
  row("gallery", "Gallery", "media", "A grid of pictures.", { mediaLayout: "grid", title: "", anim: "pop", duration: 5 }),
  row("video", "Video clip", "media", "Play a clip in between.", { mediaLayout: "single", title: "", anim: "fade", duration: 6 }),
  row("side", "Text + media", "media", "Picture beside a caption.", {
    mediaLayout: "side",
    title: "A closer look",
    body: "Add a line or two of context here.",
    anim: "rise",
    duration: 5,
  }),
  row("countdown", "Countdown", "countdown", "3, 2, 1 with a ring, then go.", {
    count: 3,
    title: "Ready?",
    subtitle: "Go!",
    anim: "pop",
    duration: 4.5,
    deco: "rings",
    decoAmount: 0.5,
  }),
  row("timeline", "Timeline", "timeline", "Milestones along a line. Write 'date | what happened' per line.", {
    title: "How we got here",
    items: ["2023 | Idea", "2024 | First users", "2025 | Launch", "2026 | You"],
    anim: "rise",
    duration: 6,
  }),
  row("profile", "Speaker", "profile", "Photo, name, role and handles.", {
    title: "Your Name",
    subtitle: "Product Designer",
    body: "Building calm tools for busy people.",
    items: [HANDLE],
    anim: "rise",
    duration: 4.5,
  }),
  row("testimonial", "Review", "testimonial", "Stars, a quote and who said it.", {
    rating: 5,
    body: "It cut my editing time from hours to minutes.",
    title: "Customer Name",
    subtitle: "Creator, 120k subs",
    anim: "pop",
    duration: 5,
  }),
  row("cards", "Feature cards", "cards", "Up to four cards. Write 'emoji | title | line' per row.", {
    title: "Why Pelko",
    items: [
      "⚡ | Fast | Renders in real time",
      "🎯 | Automatic | Zooms follow your clicks",
      "🎨 | Beautiful | Looks good by default",
    ],
    anim: "pop",
    duration: 5.5,
  }),
  row("code", "Code", "code", "A snippet typed into a window.", {
    title: "app.ts",
    body: [
      "const take = await record({ fps: 60 });",
      "const edit = autoZoom(take);",
      'await export(edit, { codec: "h264" });',
    ].join("\n"),
    anim: "typewriter",
    duration: 6,
    font: "mono",
  }),
  row("checklist", "Checklist", "checklist", "Items get ticked off one by one.", {
    title: "Before you export",
    items: ["Trim the start", "Add a title", "Check the audio", "Pick a wallpaper"],
    anim: "rise",
    duration: 6,
  }),
  row("beforeafter", "Before / after", "beforeafter", "Two pictures, a divider sweeps across.", {
    heads: ["Before", "After"],
    anim: "fade",
    duration: 5,
  }),
  row("endcard", "End card", "endcard", "Thanks, a button and your handles.", {
    title: "Thanks for watching",
    subtitle: "New videos every week",
    cta: "Subscribe",
    items: [HANDLE],
    anim: "pop",
    duration: 5,
    deco: "particles",
    decoAmount: 0.5,
  }),
  row("device", "Device", "device", "Your picture or clip inside a laptop, phone or browser.", {
    device: "laptop",
    title: "",
    anim: "rise",
    duration: 5,
  }),
  row("hero", "Hero", "hero", "A full-frame picture with a headline in the corner.", {
    title: "Meet the new editor",
    subtitle: "Faster, cleaner, yours.",
    badge: "New",
    textAlign: "left",
    vPos: "middle",
    scrim: 0.7,
    anim: "rise",
    duration: 5,
  }),
  row("split", "Split", "split", "Words on one side, a picture on the other. Right-align to swap sides.", {
    title: "Built for makers",
    body: "Record, edit and share in minutes, not hours.",
    badge: "Pelko 2.0",
    items: ["Windows", "4K", "60 fps"],
    textAlign: "left",
    anim: "rise",
    duration: 5,
  }),
  row(
    "bento",
    "Bento",
    "bento",
    "A grid of picture and text tiles. Write 'emoji | title | line' per row; pictures fill the big tiles first.",
    {
      title: "Everything in one place",
      items: [
        "⚡ | Fast | Real-time renders",
        "🎯 | Precise | Zooms follow your clicks",
        "🔒 | Private | Runs on your machine",
        "✨ | Polished | Looks good by default",
      ],
      anim: "pop",
      duration: 6,
    },
  ),
  row(
    "polaroid",
    "Polaroid",
    "polaroid",
    "Prints fanned across the frame. Captions come from the pictures or one line per print.",
    {
      title: "Highlights",
      anim: "pop",
      duration: 5,
    },
  ),
  row("filmstrip", "Filmstrip", "filmstrip", "Frames on a strip of film that scrolls past.", {
    title: "",
    anim: "fade",
    duration: 6,
  }),
  row(
    "logos",
    "Logos",
    "logos",
    "A row of marks. Pictures become logos; lines of text become wordmarks. 'Fit' greys the pictures.",
    {
      title: "Trusted by teams at",
      items: ["Acme", "Globex", "Initech", "Umbrella", "Hooli"],
      anim: "rise",
      duration: 4.5,
    },
  ),
  row("kpi", "Numbers", "kpi", "Several numbers counting up in cards. Write 'value | label' per row.", {
    title: "By the numbers",
    items: ["87% | faster exports", "2.4x | more views", "12k | creators", "4.9 | average rating"],
    anim: "pop",
    duration: 5.5,
  }),
  row("shortcut", "Shortcut", "shortcut", "Keycaps that press in turn. Write 'Ctrl + Shift + R | what it does' per row.", {
    title: "Shortcuts",
    items: ["Ctrl + Shift + R | Start recording", "Ctrl + Z | Undo", "Space | Play or pause"],
    anim: "pop",
    duration: 5.5,
  }),
  row("post", "Post", "post", "A social post card: avatar, name, handle, text and reactions.", {
    title: "Your Name",
    subtitle: HANDLE,
    body: "Just moved my whole workflow to Pelko. The automatic zooms alone saved me hours this week.",
    items: ["1.2k", "340", "88"],
    verified: true,
    anim: "pop",
    duration: 5,
  }),
  row("chat", "Chat", "chat", "Message bubbles arriving one by one. Start a line with 'me |' for your side.", {
    title: "Friend",
    items: [
      "them | Hey, did you see the new update?",
      "me | Yes! The zooms are automatic now",
      "them | That's exactly what I needed 🔥",
      "me | Sending you the link",
    ],
    anim: "pop",
    duration: 7,
  }),
];

export function sectionTemplate(key: string): SectionTemplate | undefined {
  return sectionTemplates.find((t) => t.key === key);
}

/** A new section from a template: the defaults titled "Section title", the template's kind, then its patch. */
export function sectionFromTemplate(template: SectionTemplate, id: string, at: number): Section {
  // The patch is copied, so sections made from one template never share a list or an object.
  const patch = structuredClone(template.patch);
  return { ...sectionDefaults(), title: newSectionTitle, kind: template.kind, ...patch, id, at };
}

/** How the timeline and the section list name a section: the label of the first template of its kind. */
export function sectionKindLabel(kind: SectionKind): string {
  return sectionTemplates.find((t) => t.kind === kind)?.label ?? kind;
}
