// The word, list, number and chart kinds' drawers.
import type { SectionKind } from "../../../../model/elements/section";
import type { KindDrawer } from "../drawSection";
import { drawChart } from "./chart";
import { drawCode } from "./code";
import { drawChapter, drawQuote, drawTitle } from "./headings";
import { drawChecklist, drawList, drawSteps } from "./lists";
import { drawCountdown, drawKpi, drawStat, drawTimeline } from "./numbers";
import { drawCards, drawCompare, drawShortcut } from "./panels";

export const wordKindDrawers = {
  title: drawTitle,
  chapter: drawChapter,
  quote: drawQuote,
  list: drawList,
  steps: drawSteps,
  checklist: drawChecklist,
  compare: drawCompare,
  cards: drawCards,
  shortcut: drawShortcut,
  code: drawCode,
  stat: drawStat,
  kpi: drawKpi,
  chart: drawChart,
  timeline: drawTimeline,
  countdown: drawCountdown,
} satisfies Partial<Record<SectionKind, KindDrawer>>;
