// Sections: designed cards placed between clips (taking time of their own) or over the video.
import { type FontKey } from "../fonts";
import { asRecord, boolOr, fontKeyOr, isRecord, numberOr, oneOf, stringList, stringOr, type JsonRecord } from "../guards";
import { storedElement } from "./stored";

export const sectionKinds = [
  "title",
  "chapter",
  "stat",
  "list",
  "quote",
  "chart",
  "media",
  "compare",
  "steps",
  "countdown",
  "timeline",
  "profile",
  "testimonial",
  "cards",
  "code",
  "checklist",
  "beforeafter",
  "endcard",
  "device",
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
] as const;
export type SectionKind = (typeof sectionKinds)[number];

export const chartTypes = ["bar", "hbar", "line", "area", "donut", "pie"] as const;
export const mediaLayouts = ["single", "grid", "sequence", "side", "carousel"] as const;
export const sectionOverlays = ["none", "dots", "grid", "noise", "vignette", "rays", "stripes"] as const;
export const sectionDecos = ["none", "blobs", "rings", "confetti", "particles", "bubbles", "shapes"] as const;
export const logoPositions = ["tl", "tr", "bl", "br", "center"] as const;
export const sectionTextAligns = ["left", "center", "right"] as const;
export const cardStyles = ["glass", "solid", "outline", "frosted"] as const;
export const titleStyles = ["solid", "gradient", "outline"] as const;
export const bulletStyles = ["dot", "number", "check", "arrow", "dash"] as const;
export const sectionFrames = ["none", "line", "corners", "mat"] as const;
export const verticalPositions = ["top", "middle", "bottom"] as const;
export const sectionDevices = ["laptop", "phone", "browser"] as const;

/** A section shorter than this is lengthened to it. */
export const minSectionSeconds = 0.5;

export interface SectionStat {
  value: number;
  prefix: string;
  suffix: string;
  label: string;
  decimals: number;
  countUp: boolean;
}

export interface ChartPoint {
  label: string;
  value: number;
  color?: string;
}

export interface SectionChart {
  type: (typeof chartTypes)[number];
  series: ChartPoint[];
  title: string;
  showValues: boolean;
  unit: string;
}

export interface SectionMedia {
  /** A file of the recordings folder. */
  file: string;
  kind: "image" | "video";
  caption: string;
}

export interface SectionFields {
  at: number;
  duration: number;
  mode: "between" | "overlay";
  replace: boolean;
  kind: SectionKind;
  theme: string;
  bg: string;
  accent: string;
  font: FontKey;
  title: string;
  subtitle: string;
  body: string;
  items: string[];
  items2: string[];
  heads: [string, string];
  stat: SectionStat;
  chart: SectionChart;
  media: SectionMedia[];
  mediaLayout: (typeof mediaLayouts)[number];
  mediaFit: "cover" | "contain";
  mediaSize: number;
  mediaRadius: number;
  anim: string;
  transIn: string;
  transOut: string;
  transDur: number;
  motion: boolean;
  bgImage: string;
  bgBlur: number;
  bgDim: number;
  bgTint: string;
  bgTintAmount: number;
  overlay: (typeof sectionOverlays)[number];
  overlayAmount: number;
  deco: (typeof sectionDecos)[number];
  decoAmount: number;
  logo: string;
  logoPos: (typeof logoPositions)[number];
  logoSize: number;
  titleColor: string;
  bodyColor: string;
  textAlign: (typeof sectionTextAligns)[number];
  textScale: number;
  cardStyle: (typeof cardStyles)[number];
  cardRadius: number;
  badge: string;
  titleStyle: (typeof titleStyles)[number];
  accent2: string;
  tracking: number;
  textShadow: boolean;
  accentBar: boolean;
  bullet: (typeof bulletStyles)[number];
  animSpeed: number;
  frame: (typeof sectionFrames)[number];
  progress: boolean;
  scrim: number;
  mediaShadow: number;
  mediaBorder: boolean;
  verified: boolean;
  vPos: (typeof verticalPositions)[number];
  uppercase: boolean;
  card: boolean;
  cardColor: string;
  cardOpacity: number;
  count: number;
  rating: number;
  cta: string;
  device: (typeof sectionDevices)[number];
}

export interface Section extends SectionFields {
  id: string;
}

/**
 * The fallbacks of a stored section, fresh on every call. New sections come from the template
 * catalogue instead, which gives them a title; a stored section without one stays untitled.
 */
export function sectionDefaults(): SectionFields {
  return {
    at: 0,
    duration: 3,
    mode: "between",
    replace: false,
    kind: "title",
    theme: "ink",
    bg: "theme",
    accent: "#0a84ff",
    font: "manrope",
    title: "",
    subtitle: "",
    body: "",
    items: [],
    items2: [],
    heads: ["Before", "After"],
    stat: { value: 100, prefix: "", suffix: "", label: "", decimals: 0, countUp: true },
    chart: { type: "bar", series: [], title: "", showValues: true, unit: "" },
    media: [],
    mediaLayout: "single",
    mediaFit: "cover",
    mediaSize: 0.8,
    mediaRadius: 0.06,
    anim: "rise",
    transIn: "fade",
    transOut: "fade",
    transDur: 0.5,
    motion: true,
    bgImage: "",
    bgBlur: 0,
    bgDim: 0,
    bgTint: "#1c1c1e",
    bgTintAmount: 0,
    overlay: "none",
    overlayAmount: 0.5,
    deco: "none",
    decoAmount: 0.5,
    logo: "",
    logoPos: "tr",
    logoSize: 0.12,
    titleColor: "",
    bodyColor: "",
    textAlign: "center",
    textScale: 1,
    cardStyle: "glass",
    cardRadius: 0.03,
    badge: "",
    titleStyle: "solid",
    accent2: "#ffffff",
    tracking: -0.015,
    textShadow: false,
    accentBar: true,
    bullet: "dot",
    animSpeed: 1,
    frame: "none",
    progress: false,
    scrim: 0.7,
    mediaShadow: 0.7,
    mediaBorder: true,
    verified: false,
    vPos: "middle",
    uppercase: false,
    card: false,
    cardColor: "#1c1c1e",
    cardOpacity: 0.35,
    count: 3,
    rating: 5,
    cta: "Subscribe",
    device: "laptop",
  };
}

function normalizeHeads(v: unknown, d: [string, string]): [string, string] {
  const list = Array.isArray(v) ? v : [];
  return [stringOr(list[0], d[0]), stringOr(list[1], d[1])];
}

function normalizeStat(v: unknown, d: SectionStat): SectionStat {
  const s = asRecord(v);
  return {
    value: numberOr(s.value, d.value),
    prefix: stringOr(s.prefix, d.prefix),
    suffix: stringOr(s.suffix, d.suffix),
    label: stringOr(s.label, d.label),
    decimals: numberOr(s.decimals, d.decimals),
    countUp: boolOr(s.countUp, d.countUp),
  };
}

function normalizeChartPoint(v: JsonRecord): ChartPoint {
  const point: ChartPoint = { label: stringOr(v.label, ""), value: numberOr(v.value, 0) };
  if (typeof v.color === "string") point.color = v.color;
  return point;
}

function normalizeChart(v: unknown, d: SectionChart): SectionChart {
  const c = asRecord(v);
  return {
    type: oneOf(c.type, chartTypes, d.type),
    series: Array.isArray(c.series) ? c.series.filter(isRecord).map(normalizeChartPoint) : [],
    title: stringOr(c.title, d.title),
    showValues: boolOr(c.showValues, d.showValues),
    unit: stringOr(c.unit, d.unit),
  };
}

function normalizeMedia(v: unknown): SectionMedia[] {
  if (!Array.isArray(v)) return [];
  return v
    .filter((m): m is JsonRecord => isRecord(m) && typeof m.file === "string")
    .map((m) => ({
      file: m.file as string,
      kind: m.kind === "video" ? "video" : "image",
      caption: stringOr(m.caption, ""),
    }));
}

export function normalizeSection(v: unknown): Section | null {
  const s = storedElement(v);
  if (!s) return null;
  const d = sectionDefaults();
  const bg = stringOr(s.bg, d.bg);
  return {
    id: s.id,
    at: numberOr(s.at, d.at),
    duration: Math.max(minSectionSeconds, numberOr(s.duration, d.duration)),
    mode: s.mode === "overlay" ? "overlay" : "between",
    replace: boolOr(s.replace, d.replace),
    kind: oneOf(s.kind, sectionKinds, d.kind),
    theme: stringOr(s.theme, d.theme),
    // "anim:" backgrounds are a form this version no longer draws.
    bg: bg.startsWith("anim:") ? "theme" : bg,
    accent: stringOr(s.accent, d.accent),
    font: fontKeyOr(s.font, d.font),
    title: stringOr(s.title, d.title),
    subtitle: stringOr(s.subtitle, d.subtitle),
    body: stringOr(s.body, d.body),
    items: stringList(s.items),
    items2: stringList(s.items2),
    heads: normalizeHeads(s.heads, d.heads),
    stat: normalizeStat(s.stat, d.stat),
    chart: normalizeChart(s.chart, d.chart),
    media: normalizeMedia(s.media),
    mediaLayout: oneOf(s.mediaLayout, mediaLayouts, d.mediaLayout),
    mediaFit: s.mediaFit === "contain" ? "contain" : "cover",
    mediaSize: numberOr(s.mediaSize, d.mediaSize),
    mediaRadius: numberOr(s.mediaRadius, d.mediaRadius),
    anim: stringOr(s.anim, d.anim),
    transIn: stringOr(s.transIn, d.transIn),
    transOut: stringOr(s.transOut, d.transOut),
    transDur: numberOr(s.transDur, d.transDur),
    motion: boolOr(s.motion, d.motion),
    bgImage: stringOr(s.bgImage, d.bgImage),
    bgBlur: numberOr(s.bgBlur, d.bgBlur),
    bgDim: numberOr(s.bgDim, d.bgDim),
    bgTint: stringOr(s.bgTint, d.bgTint),
    bgTintAmount: numberOr(s.bgTintAmount, d.bgTintAmount),
    overlay: oneOf(s.overlay, sectionOverlays, d.overlay),
    overlayAmount: numberOr(s.overlayAmount, d.overlayAmount),
    deco: oneOf(s.deco, sectionDecos, d.deco),
    decoAmount: numberOr(s.decoAmount, d.decoAmount),
    logo: stringOr(s.logo, d.logo),
    logoPos: oneOf(s.logoPos, logoPositions, d.logoPos),
    logoSize: numberOr(s.logoSize, d.logoSize),
    titleColor: stringOr(s.titleColor, d.titleColor),
    bodyColor: stringOr(s.bodyColor, d.bodyColor),
    textAlign: oneOf(s.textAlign, sectionTextAligns, d.textAlign),
    textScale: numberOr(s.textScale, d.textScale),
    cardStyle: oneOf(s.cardStyle, cardStyles, d.cardStyle),
    cardRadius: numberOr(s.cardRadius, d.cardRadius),
    badge: stringOr(s.badge, d.badge),
    titleStyle: oneOf(s.titleStyle, titleStyles, d.titleStyle),
    accent2: stringOr(s.accent2, d.accent2),
    tracking: numberOr(s.tracking, d.tracking),
    textShadow: boolOr(s.textShadow, d.textShadow),
    accentBar: boolOr(s.accentBar, d.accentBar),
    bullet: oneOf(s.bullet, bulletStyles, d.bullet),
    animSpeed: numberOr(s.animSpeed, d.animSpeed),
    frame: oneOf(s.frame, sectionFrames, d.frame),
    progress: boolOr(s.progress, d.progress),
    scrim: numberOr(s.scrim, d.scrim),
    mediaShadow: numberOr(s.mediaShadow, d.mediaShadow),
    mediaBorder: boolOr(s.mediaBorder, d.mediaBorder),
    verified: boolOr(s.verified, d.verified),
    vPos: oneOf(s.vPos, verticalPositions, d.vPos),
    uppercase: boolOr(s.uppercase, d.uppercase),
    card: boolOr(s.card, d.card),
    cardColor: stringOr(s.cardColor, d.cardColor),
    cardOpacity: numberOr(s.cardOpacity, d.cardOpacity),
    count: numberOr(s.count, d.count),
    rating: numberOr(s.rating, d.rating),
    cta: stringOr(s.cta, d.cta),
    device: oneOf(s.device, sectionDevices, d.device),
  };
}
