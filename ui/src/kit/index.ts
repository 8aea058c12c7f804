// The control kit every view builds from.
export * from "./hexField";
export { recentColors, addRecentColor } from "./recentColors";
export * from "./format";
export { ColorPicker, PRESET_COLORS, type ColorPickerProps } from "./ColorPicker";
export { RangeSlider, sliderFill, type RangeSliderProps } from "./RangeSlider";
export { SelectBox, type SelectBoxProps, type SelectChange } from "./SelectBox";
export { ToggleSwitch, type ToggleSwitchProps } from "./ToggleSwitch";
export * from "./rows";
export { RowLabelContext, useRowLabel } from "./rowLabel";
export { SegmentedControl, type SegmentedControlProps, type SegmentOption } from "./SegmentedControl";
export { HintIcon, LabelRow, type HintIconProps, type LabelRowProps, type TipSide } from "./HintIcon";
export { AccordionSection, type AccordionSectionProps } from "./AccordionSection";
export { LogoMark, type LogoMarkProps } from "./LogoMark";
export * from "./icons";
export { ThemeToggle } from "./ThemeToggle";
