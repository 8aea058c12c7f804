// The content section of the Sections panel: placement, length, the kind's words and pictures.
import type { ReactNode } from "react";
import {
  IconPlus,
  InspectorRow,
  LabelRow,
  SegmentedControl,
  SliderRow,
  ToggleRow,
  formatPercent,
  formatSeconds,
} from "../../../kit";
import { chartTypes, type ChartPoint, type Section, type SectionChart, type SectionStat } from "../../../model/elements/section";
import { formatChartData, parseChartData, parseNumber } from "./chartData";
import { contentControls } from "./content";
import { StackRow, WideSegments } from "./Segments";
import { placementPatch, type SectionPatch } from "./rules";
import { useDraft } from "./useDraft";

export interface ContentControlsProps {
  s: Section;
  onPatch: (patch: SectionPatch) => void;
  fileUrl: (file: string) => string;
  onImportMedia: () => void;
}

const clampRows = (n: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, n));
const lines = (text: string) => text.split("\n");

export const placementOptions = [
  { key: "between", label: "In between" },
  { key: "overlay", label: "Overlay" },
] as const;

const replaceOptions = [
  { key: "pause", label: "Pause" },
  { key: "skip", label: "Skip" },
] as const;

const bulletOptions = [
  { key: "dot", label: "Dot" },
  { key: "number", label: "Number" },
  { key: "check", label: "Check" },
  { key: "arrow", label: "Arrow" },
  { key: "dash", label: "Dash" },
] as const;

const deviceOptions = [
  { key: "laptop", label: "Laptop" },
  { key: "phone", label: "Phone" },
  { key: "browser", label: "Browser" },
] as const;

const chartTypeLabels: Record<(typeof chartTypes)[number], string> = {
  bar: "Bars",
  hbar: "Rows",
  line: "Line",
  area: "Area",
  donut: "Donut",
  pie: "Pie",
};
const chartTypeOptions = chartTypes.map((key) => ({ key, label: chartTypeLabels[key] }));

const layoutOptions = [
  { key: "single", label: "One" },
  { key: "grid", label: "Grid" },
  { key: "sequence", label: "Sequence", hint: "Each item takes a slice of the section" },
  { key: "carousel", label: "Carousel" },
  { key: "side", label: "Beside text" },
] as const;

const fitLabels = { media: ["Fill", "Fit"], logos: ["Colour", "Mono"] } as const;

function TextLine({
  value,
  placeholder,
  onChange,
  className,
}: {
  value: string;
  placeholder: string;
  onChange: (v: string) => void;
  className?: string;
}) {
  return (
    <input
      type="text"
      className={className ? `sp-input ${className}` : "sp-input"}
      placeholder={placeholder}
      value={value}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

function Lines({
  items,
  placeholder,
  onChange,
}: {
  items: readonly string[];
  placeholder: string;
  onChange: (items: string[]) => void;
}) {
  return (
    <textarea
      className="sp-area"
      rows={clampRows(items.length + 1, 2, 7)}
      placeholder={placeholder}
      value={items.join("\n")}
      onChange={(e) => onChange(lines(e.target.value))}
    />
  );
}

function StatControls({ s, onPatch }: { s: Section; onPatch: (patch: SectionPatch) => void }) {
  const stat = (p: Partial<SectionStat>) => onPatch({ stat: { ...s.stat, ...p } });
  const [value, setValue] = useDraft(s.id, s.stat.value, String, parseNumber, (v) => stat({ value: v }));
  return (
    <>
      <div className="sp-row3">
        <TextLine className="short" placeholder="$" value={s.stat.prefix} onChange={(prefix) => stat({ prefix })} />
        <input
          type="text"
          inputMode="decimal"
          className="sp-input sp-number"
          aria-label="Value"
          value={value}
          onChange={(e) => setValue(e.target.value)}
        />
        <TextLine className="short" placeholder="%" value={s.stat.suffix} onChange={(suffix) => stat({ suffix })} />
      </div>
      <TextLine placeholder="Label under the number" value={s.stat.label} onChange={(label) => stat({ label })} />
      <SliderRow label="Decimals" min={0} max={3} step={1} value={s.stat.decimals} onChange={(decimals) => stat({ decimals })} />
      <ToggleRow label="Count up" on={s.stat.countUp} onChange={(countUp) => stat({ countUp })} />
    </>
  );
}

function ChartControls({ s, onPatch }: { s: Section; onPatch: (patch: SectionPatch) => void }) {
  const chart = (p: Partial<SectionChart>) => onPatch({ chart: { ...s.chart, ...p } });
  const [data, setData] = useDraft<ChartPoint[]>(s.id, s.chart.series, formatChartData, parseChartData, (series) =>
    chart({ series }),
  );
  return (
    <>
      <TextLine placeholder="Chart title" value={s.chart.title} onChange={(title) => chart({ title })} />
      <WideSegments value={s.chart.type} options={chartTypeOptions} onChange={(type) => chart({ type })} />
      <LabelRow hint="One row per data point: label, value. Add a colour as a third field if you like.">Data</LabelRow>
      <textarea
        className="sp-area mono"
        aria-label="Data"
        rows={clampRows(s.chart.series.length + 1, 3, 8)}
        placeholder={"Q1, 32\nQ2, 48"}
        value={data}
        onChange={(e) => setData(e.target.value)}
      />
      <InspectorRow label="Unit">
        <TextLine className="short" placeholder="%" value={s.chart.unit} onChange={(unit) => chart({ unit })} />
      </InspectorRow>
      <ToggleRow label="Show values" on={s.chart.showValues} onChange={(showValues) => chart({ showValues })} />
    </>
  );
}

function MediaStripControls({
  s,
  onPatch,
  fileUrl,
  onImportMedia,
  heading,
  hint,
  caption,
}: ContentControlsProps & { heading: string; hint: string; caption: boolean }) {
  const setCaption = (i: number, text: string) =>
    onPatch({ media: s.media.map((m, j) => (j === i ? { ...m, caption: text } : m)) });
  return (
    <>
      <LabelRow hint={hint}>{heading}</LabelRow>
      <div className="sp-media">
        {s.media.map((m, i) => (
          <div className="sp-media-item" key={`${i}:${m.file}`}>
            <div className="sp-media-tile">
              {m.kind === "video" ? (
                <video src={fileUrl(m.file)} muted preload="metadata" />
              ) : (
                <img src={fileUrl(m.file)} alt="" />
              )}
              <button
                type="button"
                className="sp-media-remove tip"
                data-tip="Remove"
                aria-label="Remove"
                onClick={() => onPatch({ media: s.media.filter((_, j) => j !== i) })}
              >
                ×
              </button>
            </div>
            {caption ? <TextLine placeholder="Caption" value={m.caption} onChange={(text) => setCaption(i, text)} /> : null}
          </div>
        ))}
        <button type="button" className="sp-media-add" onClick={onImportMedia}>
          <IconPlus size={16} /> Add
        </button>
      </div>
    </>
  );
}

export function ContentControls(props: ContentControlsProps) {
  const { s, onPatch } = props;
  const c = contentControls(s.kind);
  const field = (key: "badge" | "title" | "subtitle", placeholder: string | null): ReactNode =>
    placeholder === null ? null : <TextLine placeholder={placeholder} value={s[key]} onChange={(v) => onPatch({ [key]: v })} />;
  const heads = (i: 0 | 1, v: string): [string, string] => (i === 0 ? [v, s.heads[1]] : [s.heads[0], v]);
  const fit = s.kind === "media" ? fitLabels.media : s.kind === "logos" ? fitLabels.logos : null;

  return (
    <>
      <InspectorRow
        label="Placement"
        hint="In between: the recording waits while the section plays. Overlay: the section plays over the recording, which keeps going underneath."
      >
        <SegmentedControl
          small
          value={s.mode}
          options={placementOptions}
          onChange={(mode) => mode !== s.mode && onPatch(placementPatch(s, mode))}
        />
      </InspectorRow>
      {s.mode === "between" ? (
        <InspectorRow
          label="Video under"
          hint="Pause: the recording waits and the section adds its length. Skip: the section replaces the same stretch of the recording."
        >
          <SegmentedControl
            small
            value={s.replace ? "skip" : "pause"}
            options={replaceOptions}
            onChange={(k) => onPatch({ replace: k === "skip" })}
          />
        </InspectorRow>
      ) : null}
      <SliderRow
        label="Length"
        min={1}
        max={20}
        step={0.5}
        value={s.duration}
        fmt={formatSeconds}
        onChange={(duration) => onPatch({ duration })}
      />
      {field("badge", c.badge)}
      {field("title", c.title)}
      {field("subtitle", c.subtitle)}
      {c.body ? (
        <textarea
          className={c.body.mono ? "sp-area mono" : "sp-area"}
          rows={c.body.rows}
          placeholder={c.body.placeholder}
          value={s.body}
          onChange={(e) => onPatch({ body: e.target.value })}
        />
      ) : null}
      {c.items ? (
        <>
          <LabelRow hint={c.items.hint}>{c.items.heading}</LabelRow>
          <Lines items={s.items} placeholder={c.items.placeholder} onChange={(items) => onPatch({ items })} />
        </>
      ) : null}
      {s.kind === "list" ? (
        <StackRow label="Marker">
          <WideSegments value={s.bullet} options={bulletOptions} onChange={(bullet) => onPatch({ bullet })} />
        </StackRow>
      ) : null}
      {s.kind === "post" ? (
        <ToggleRow label="Verified mark" on={s.verified} onChange={(verified) => onPatch({ verified })} />
      ) : null}
      {s.kind === "compare" ? (
        <>
          <div className="sp-row2">
            <TextLine placeholder="" value={s.heads[0]} onChange={(v) => onPatch({ heads: heads(0, v) })} />
            <TextLine placeholder="" value={s.heads[1]} onChange={(v) => onPatch({ heads: heads(1, v) })} />
          </div>
          <div className="sp-row2">
            <Lines items={s.items} placeholder="Left column" onChange={(items) => onPatch({ items })} />
            <Lines items={s.items2} placeholder="Right column" onChange={(items2) => onPatch({ items2 })} />
          </div>
        </>
      ) : null}
      {s.kind === "beforeafter" ? (
        <div className="sp-row2">
          <TextLine placeholder="Before" value={s.heads[0]} onChange={(v) => onPatch({ heads: heads(0, v) })} />
          <TextLine placeholder="After" value={s.heads[1]} onChange={(v) => onPatch({ heads: heads(1, v) })} />
        </div>
      ) : null}
      {s.kind === "countdown" ? (
        <SliderRow label="Count from" min={1} max={10} step={1} value={s.count} onChange={(count) => onPatch({ count })} />
      ) : null}
      {s.kind === "testimonial" ? (
        <SliderRow
          label="Stars"
          min={0}
          max={5}
          step={0.5}
          value={s.rating}
          fmt={(v) => v.toFixed(1)}
          onChange={(rating) => onPatch({ rating })}
        />
      ) : null}
      {s.kind === "endcard" ? <TextLine placeholder="Button text" value={s.cta} onChange={(cta) => onPatch({ cta })} /> : null}
      {s.kind === "device" ? (
        <WideSegments value={s.device} options={deviceOptions} onChange={(device) => onPatch({ device })} />
      ) : null}
      {s.kind === "stat" ? <StatControls s={s} onPatch={onPatch} /> : null}
      {s.kind === "chart" ? <ChartControls s={s} onPatch={onPatch} /> : null}
      {c.media ? <MediaStripControls {...props} heading={c.media.heading} hint={c.media.hint} caption={c.caption} /> : null}
      {s.kind === "media" ? (
        <WideSegments value={s.mediaLayout} options={layoutOptions} onChange={(mediaLayout) => onPatch({ mediaLayout })} />
      ) : null}
      {fit ? (
        <WideSegments
          value={s.mediaFit}
          options={[
            { key: "cover", label: fit[0] },
            { key: "contain", label: fit[1] },
          ]}
          onChange={(mediaFit) => onPatch({ mediaFit })}
        />
      ) : null}
      {c.mediaSize ? (
        <SliderRow
          label="Size"
          min={0.4}
          max={1}
          step={0.05}
          value={s.mediaSize}
          fmt={formatPercent}
          onChange={(mediaSize) => onPatch({ mediaSize })}
        />
      ) : null}
      {c.mediaRadius ? (
        <SliderRow
          label="Rounding"
          min={0}
          max={0.2}
          step={0.01}
          value={s.mediaRadius}
          fmt={formatPercent}
          onChange={(mediaRadius) => onPatch({ mediaRadius })}
        />
      ) : null}
      {c.mediaShadow ? (
        <SliderRow
          label="Shadow"
          min={0}
          max={1}
          step={0.05}
          value={s.mediaShadow}
          fmt={formatPercent}
          onChange={(mediaShadow) => onPatch({ mediaShadow })}
        />
      ) : null}
      {c.hairline ? (
        <ToggleRow label="Hairline edge" on={s.mediaBorder} onChange={(mediaBorder) => onPatch({ mediaBorder })} />
      ) : null}
      {c.scrim ? (
        <SliderRow
          label="Scrim"
          hint="Darkens the picture where the words sit."
          min={0}
          max={1}
          step={0.05}
          value={s.scrim}
          fmt={formatPercent}
          onChange={(scrim) => onPatch({ scrim })}
        />
      ) : null}
    </>
  );
}
