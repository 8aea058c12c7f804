// The Sections panel's look: background, decoration, text, cards and motion of the selected section.
import { ColorPicker, InspectorRow, LabelRow, SliderRow, SwatchRow, ToggleRow, formatPercent, formatSeconds } from "../../../kit";
import { isHexColor } from "../../../base/color";
import type { Section, SectionFields } from "../../../model/elements/section";
import {
  cardStyleRows,
  sectionBackgroundKind,
  sectionDecorations,
  sectionEntrances,
  sectionFrameRows,
  sectionPatterns,
  sectionThemes,
  sectionTransitions,
  titleStyleRows,
  type SectionBackgroundKind,
  type SectionTheme,
} from "../../../model/sectionLooks";
import { gradientCatalogue, gradientRow, gradientSwatchCss, solidCatalogue } from "../../../render/drawers/background";
import { FieldRows, alignOptions, fontRow, type FieldRow } from "../fieldRows";
import { StackRow, WideSegments } from "./Segments";
import { backgroundChoice, customColourStart, type SectionPatch } from "./rules";

export const sectionColours = ["#0a84ff", "#30d158", "#ff9f0a", "#ff375f", "#bf5af2", "#64d2ff", "#ffffff", "#1d1d1f"] as const;
export const sectionTextColours = ["#ffffff", "#1d1d1f", "#98989d", "#0a84ff", "#ff9f0a", "#30d158", "#ff375f"] as const;
export const cardColours = ["#1c1c1e", "#ffffff", "#2c2c2e", "#1b1c3f"] as const;
export const customTextColours = { titleColor: "#ffffff", bodyColor: "#cfcbc0" } as const;

export type PictureField = "bgImage" | "logo";

interface Props {
  s: Section;
  onPatch: (patch: SectionPatch) => void;
}

const multiple = (v: number) => v.toFixed(2) + "×";
const lower = (v: string) => v.toLowerCase();

// Rows whose keys are a field's values: the catalogues hold plain strings, the fields their unions.
const options = <K extends string>(rows: readonly { key: string; label: string; hint?: string }[]) =>
  rows.map((r) => ({ key: r.key as K, label: r.label, hint: r.hint }));

const backgroundOptions: { key: SectionBackgroundKind; label: string; hint?: string }[] = [
  { key: "video", label: "Video", hint: "See the recording through the section." },
  { key: "theme", label: "Theme" },
  { key: "project", label: "Project" },
  { key: "solid", label: "Colour" },
  { key: "gradient", label: "Gradient" },
  { key: "picture", label: "Picture" },
];

const themeCss = (t: SectionTheme) => (t.bg.startsWith("#") ? t.bg : gradientSwatchCss(gradientRow(t.bg)));

export function BackgroundControls({
  s,
  onPatch,
  fileUrl,
  onImportPicture,
}: Props & { fileUrl: (file: string) => string; onImportPicture: (field: PictureField) => void }) {
  const kind = sectionBackgroundKind(s.bg);
  const choose = (k: SectionBackgroundKind) => {
    const choice = backgroundChoice(s, k);
    if (!choice) return;
    if ("importPicture" in choice) onImportPicture("bgImage");
    else onPatch(choice.patch);
  };
  const kinds = backgroundOptions.filter((o) => o.key !== "video" || s.mode === "overlay");
  // The background drawer darkens and blurs only pictures and the recording, so a colour or a
  // gradient offers neither.
  const darkens = kind === "picture" || kind === "video";
  return (
    <>
      <LabelRow>Theme</LabelRow>
      <div className="sp-themes">
        {sectionThemes.map((t) => (
          <button
            key={t.key}
            type="button"
            className={t.key === s.theme ? "sp-theme tip active" : "sp-theme tip"}
            data-tip={t.label}
            aria-label={t.label}
            aria-pressed={t.key === s.theme}
            style={{ background: themeCss(t), color: t.accent }}
            onClick={() => onPatch({ theme: t.key, accent: t.accent })}
          >
            Aa
          </button>
        ))}
      </div>
      <WideSegments value={kind} options={kinds} onChange={choose} />
      {kind === "solid" ? (
        <>
          <div className="dot-swatches sp-wrap">
            {solidCatalogue.map((c) => (
              <button
                key={c.key}
                type="button"
                className={lower(c.key) === lower(s.bg) ? "dot-swatch tip active" : "dot-swatch tip"}
                data-tip={c.label}
                aria-label={c.label}
                style={{ background: c.key }}
                onClick={() => onPatch({ bg: c.key })}
              />
            ))}
          </div>
          <InspectorRow label="Custom">
            <ColorPicker wide value={isHexColor(s.bg) ? s.bg : customColourStart} onChange={(bg) => onPatch({ bg })} />
          </InspectorRow>
        </>
      ) : null}
      {kind === "gradient" ? (
        <div className="sp-gradients">
          {gradientCatalogue.map((g) => (
            <button
              key={g.key}
              type="button"
              className={g.key === s.bg ? "sp-gradient tip active" : "sp-gradient tip"}
              data-tip={g.label}
              aria-label={g.label}
              style={{ background: gradientSwatchCss(g) }}
              onClick={() => onPatch({ bg: g.key })}
            />
          ))}
        </div>
      ) : null}
      {kind === "picture" ? (
        <div className="sp-picture">
          {s.bgImage ? <img className="sp-preview" src={fileUrl(s.bgImage)} alt="" /> : null}
          <button type="button" className="btn small btn-ghost" onClick={() => onImportPicture("bgImage")}>
            {s.bgImage ? "Replace picture…" : "Choose picture…"}
          </button>
        </div>
      ) : null}
      {darkens ? (
        <>
          <SliderRow
            label="Blur"
            min={0}
            max={1}
            step={0.05}
            value={s.bgBlur}
            fmt={formatPercent}
            onChange={(bgBlur) => onPatch({ bgBlur })}
          />
          <SliderRow
            label="Darken"
            min={0}
            max={0.85}
            step={0.05}
            value={s.bgDim}
            fmt={formatPercent}
            onChange={(bgDim) => onPatch({ bgDim })}
          />
        </>
      ) : null}
      <SliderRow
        label="Tint"
        hint="A colour wash over the background."
        min={0}
        max={1}
        step={0.05}
        value={s.bgTintAmount}
        fmt={formatPercent}
        onChange={(bgTintAmount) => onPatch({ bgTintAmount })}
      />
      {s.bgTintAmount > 0.01 ? (
        <SwatchRow label="Tint color" value={s.bgTint} colors={sectionColours} onChange={(bgTint) => onPatch({ bgTint })} />
      ) : null}
      <LabelRow hint="A pattern laid over the background.">Pattern</LabelRow>
      <WideSegments
        value={s.overlay}
        options={options<SectionFields["overlay"]>(sectionPatterns)}
        onChange={(overlay) => onPatch({ overlay })}
      />
      {s.overlay !== "none" ? (
        <SliderRow
          label="Pattern strength"
          min={0.05}
          max={1}
          step={0.05}
          value={s.overlayAmount}
          fmt={formatPercent}
          onChange={(overlayAmount) => onPatch({ overlayAmount })}
        />
      ) : null}
      <ToggleRow
        label="Ambient light"
        hint="A slow drifting glow so the card never sits dead still. Pictures drift slowly too."
        on={s.motion}
        onChange={(motion) => onPatch({ motion })}
      />
    </>
  );
}

const logoOptions = [
  { key: "tl", label: "↖" },
  { key: "tr", label: "↗" },
  { key: "bl", label: "↙" },
  { key: "br", label: "↘" },
  { key: "center", label: "Centre" },
] as const;

export function DecorationControls({
  s,
  onPatch,
  fileUrl,
  onImportPicture,
}: Props & { fileUrl: (file: string) => string; onImportPicture: (field: PictureField) => void }) {
  return (
    <>
      <WideSegments
        value={s.deco}
        options={options<SectionFields["deco"]>(sectionDecorations)}
        onChange={(deco) => onPatch({ deco })}
      />
      {s.deco !== "none" ? (
        <SliderRow
          label="Amount"
          min={0.1}
          max={1}
          step={0.05}
          value={s.decoAmount}
          fmt={formatPercent}
          onChange={(decoAmount) => onPatch({ decoAmount })}
        />
      ) : null}
      <LabelRow hint="A thin line, corner marks or a mat round the whole picture.">Frame</LabelRow>
      <WideSegments
        value={s.frame}
        options={options<SectionFields["frame"]>(sectionFrameRows)}
        onChange={(frame) => onPatch({ frame })}
      />
      <ToggleRow
        label="Progress bar"
        hint="A thin accent bar along the bottom that fills over the section."
        on={s.progress}
        onChange={(progress) => onPatch({ progress })}
      />
      <LabelRow hint="A picture (PNG with transparency works best) pinned to a corner.">Logo</LabelRow>
      <div className="sp-picture">
        {s.logo ? <img className="sp-preview logo" src={fileUrl(s.logo)} alt="" /> : null}
        <button type="button" className="btn small btn-ghost" onClick={() => onImportPicture("logo")}>
          {s.logo ? "Replace logo…" : "Choose logo…"}
        </button>
        {s.logo ? (
          <button type="button" className="btn small btn-ghost" onClick={() => onPatch({ logo: "" })}>
            Clear
          </button>
        ) : null}
      </div>
      {s.logo ? (
        <>
          <WideSegments value={s.logoPos} options={logoOptions} onChange={(logoPos) => onPatch({ logoPos })} />
          <SliderRow
            label="Logo size"
            min={0.05}
            max={0.4}
            step={0.01}
            value={s.logoSize}
            fmt={formatPercent}
            onChange={(logoSize) => onPatch({ logoSize })}
          />
        </>
      ) : null}
    </>
  );
}

const vPosOptions = [
  { key: "top", label: "Top" },
  { key: "middle", label: "Middle" },
  { key: "bottom", label: "Bottom" },
] as const;

const textRows: readonly FieldRow<Section>[] = [
  fontRow(),
  { kind: "slider", label: "Size", field: "textScale", min: 0.7, max: 1.4, step: 0.05, fmt: multiple },
  {
    kind: "slider",
    label: "Tracking",
    hint: "Letter spacing. A touch negative is modern for big titles; wide reads as a label.",
    field: "tracking",
    min: -0.05,
    max: 0.2,
    step: 0.01,
    fmt: (v) => String(Math.round(v * 100)),
  },
];

export function TextControls({ s, onPatch }: Props) {
  const custom = s.titleColor !== "" || s.bodyColor !== "";
  return (
    <>
      <FieldRows rows={textRows} value={s} onPatch={onPatch} />
      <LabelRow hint="How headings are painted. Gradient runs from the accent to a second colour.">Title style</LabelRow>
      <WideSegments
        value={s.titleStyle}
        options={options<SectionFields["titleStyle"]>(titleStyleRows)}
        onChange={(titleStyle) => onPatch({ titleStyle })}
      />
      <SwatchRow label="Accent" value={s.accent} colors={sectionColours} onChange={(accent) => onPatch({ accent })} />
      {s.titleStyle === "gradient" ? (
        <SwatchRow
          label="Gradient to"
          value={s.accent2}
          colors={sectionTextColours}
          onChange={(accent2) => onPatch({ accent2 })}
        />
      ) : null}
      <ToggleRow
        label="Custom text colours"
        on={custom}
        onChange={(on) => onPatch(on ? { ...customTextColours } : { titleColor: "", bodyColor: "" })}
      />
      {custom ? (
        <>
          <SwatchRow
            label="Headings"
            value={s.titleColor}
            colors={sectionTextColours}
            onChange={(titleColor) => onPatch({ titleColor })}
          />
          <SwatchRow
            label="Body"
            value={s.bodyColor || s.titleColor}
            colors={sectionTextColours}
            onChange={(bodyColor) => onPatch({ bodyColor })}
          />
        </>
      ) : null}
      <WideSegments value={s.textAlign} options={alignOptions} onChange={(textAlign) => onPatch({ textAlign })} />
      <WideSegments value={s.vPos} options={vPosOptions} onChange={(vPos) => onPatch({ vPos })} />
      <ToggleRow label="Uppercase titles" on={s.uppercase} onChange={(uppercase) => onPatch({ uppercase })} />
      <ToggleRow
        label="Text shadow"
        hint="A soft shadow under every word, for pictures and busy gradients."
        on={s.textShadow}
        onChange={(textShadow) => onPatch({ textShadow })}
      />
      {s.kind === "title" ? (
        <ToggleRow
          label="Accent rule"
          hint="The short accent line under the title."
          on={s.accentBar}
          onChange={(accentBar) => onPatch({ accentBar })}
        />
      ) : null}
    </>
  );
}

const ownCardKinds: readonly Section["kind"][] = ["compare", "cards", "kpi", "bento", "post"];

export function CardControls({ s, onPatch }: Props) {
  return (
    <>
      <LabelRow
        hint={
          ownCardKinds.includes(s.kind)
            ? "Applies to the content card and this section's own cards."
            : "Applies to the content card."
        }
      >
        Style
      </LabelRow>
      <WideSegments
        value={s.cardStyle}
        options={options<SectionFields["cardStyle"]>(cardStyleRows)}
        onChange={(cardStyle) => onPatch({ cardStyle })}
      />
      <SliderRow
        label="Rounding"
        min={0}
        max={0.08}
        step={0.005}
        value={s.cardRadius}
        fmt={(v) => (v * 100).toFixed(1)}
        onChange={(cardRadius) => onPatch({ cardRadius })}
      />
      <ToggleRow
        label="Card behind content"
        hint="A card so the words stand off a busy background."
        on={s.card}
        onChange={(card) => onPatch({ card })}
      />
      {s.card ? (
        <>
          <SwatchRow
            label="Card color"
            value={s.cardColor}
            colors={cardColours}
            onChange={(cardColor) => onPatch({ cardColor })}
          />
          <SliderRow
            label="Card opacity"
            min={0.1}
            max={1}
            step={0.05}
            value={s.cardOpacity}
            fmt={formatPercent}
            onChange={(cardOpacity) => onPatch({ cardOpacity })}
          />
        </>
      ) : null}
    </>
  );
}

export function MotionControls({ s, onPatch }: Props) {
  return (
    <>
      <div className="sp-chips">
        {sectionEntrances.map((a) => (
          <button
            key={a.key}
            type="button"
            className={a.key === s.anim ? "sp-chip active" : "sp-chip"}
            aria-pressed={a.key === s.anim}
            onClick={() => onPatch({ anim: a.key })}
          >
            {a.label}
          </button>
        ))}
      </div>
      <SliderRow
        label="Speed"
        hint="Runs every entrance faster or slower."
        min={0.5}
        max={2}
        step={0.05}
        value={s.animSpeed}
        fmt={multiple}
        onChange={(animSpeed) => onPatch({ animSpeed })}
      />
      <StackRow label="In">
        <WideSegments value={s.transIn} options={sectionTransitions} onChange={(transIn) => onPatch({ transIn })} />
      </StackRow>
      <StackRow label="Out">
        <WideSegments value={s.transOut} options={sectionTransitions} onChange={(transOut) => onPatch({ transOut })} />
      </StackRow>
      <SliderRow
        label="Transition"
        min={0.1}
        max={1.5}
        step={0.05}
        value={s.transDur}
        fmt={formatSeconds}
        onChange={(transDur) => onPatch({ transDur })}
      />
    </>
  );
}
