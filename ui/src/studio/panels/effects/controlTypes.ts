// The shapes of the rows an effect editor is built from, so each kind's controls are data.
import type { SegmentOption } from "../../../kit";
import type { Effect } from "../../../model/elements/effect";

export type EffectPatch = Partial<Effect>;
type Test = (e: Effect) => boolean;

export type NumberField = { [K in keyof Effect]: Effect[K] extends number ? K : never }[keyof Effect];
export type BooleanField = { [K in keyof Effect]: Effect[K] extends boolean ? K : never }[keyof Effect];
export type TextField = "text" | "body";
export type ColorField = "color" | "textColor";

interface Shown {
  /** Shown only while this holds of the effect. */
  when?: Test;
}

export interface TextControl extends Shown {
  type: "text";
  field: TextField;
  placeholder: string;
  /** A text area of this many rows; one line when absent. */
  rows?: number;
}

export interface SegmentControl extends Shown {
  type: "segment";
  field: keyof Effect;
  options: readonly SegmentOption<string>[];
  /** Which option the stored value shows as, when that is not the value itself. */
  shows?: (e: Effect) => string;
  /** The patch of a choice, when it changes more than its own field. */
  patch?: (key: string, e: Effect) => EffectPatch;
}

export interface SliderControl extends Shown {
  type: "slider";
  label: string;
  field: NumberField;
  min: number;
  max: number | ((e: Effect) => number);
  step: number;
  fmt?: (v: number) => string;
  hint?: string;
  /** What the slider stands at, when that is not the stored value. */
  shows?: (e: Effect) => number;
  patch?: (v: number, e: Effect) => EffectPatch;
}

export interface ToggleControl extends Shown {
  type: "toggle";
  label: string;
  field: BooleanField;
  hint?: string;
}

export interface SwatchControl extends Shown {
  type: "swatch";
  label: string | ((e: Effect) => string);
  field: ColorField;
  colors: readonly string[];
  hint?: string;
}

export interface NoteControl extends Shown {
  type: "note";
  text: string;
}

/** The sticker's emoji-or-picture choice with the part that goes with it. */
export interface StickerSourceControl extends Shown {
  type: "sticker";
}

export type EffectControl =
  TextControl | SegmentControl | SliderControl | ToggleControl | SwatchControl | NoteControl | StickerSourceControl;
