// The teleprompter's settings, the script included, kept in local storage under one key.
// Whatever is stored is checked field by field: a value of the wrong type or out of range is
// repaired, so a stored "50" is read as the size 50 and never grows by concatenation.

export const PROMPTER_STORAGE_KEY = "pelko.prompter";

export type PrompterAlign = "left" | "center";

export interface TeleprompterSettings {
  text: string;
  size: number;
  speed: number;
  opacity: number;
  color: string;
  mirror: boolean;
  align: PrompterAlign;
}

export const PROMPTER_COLORS = ["#f5f4f1", "#ffd640", "#4ade80", "#60a5fa", "#f472b6", "#141414"] as const;

export const SIZE_RANGE = { min: 14, max: 80, step: 2 } as const;
export const SPEED_RANGE = { min: 5, max: 200, step: 5 } as const;
export const OPACITY_RANGE = { min: 0.15, max: 1, step: 0.05 } as const;

export const DEFAULT_SETTINGS: TeleprompterSettings = {
  text:
    "Paste your script here.\n\nClick the pencil to edit, press play to scroll, and drag the bar to move this " +
    "window anywhere. It is invisible to the recording.",
  size: 30,
  speed: 40,
  opacity: 0.86,
  color: "#f5f4f1",
  mirror: false,
  align: "left",
};

interface Range {
  min: number;
  max: number;
  step: number;
}

/** Within the range and on its grid of steps counted from the minimum. */
export function snap(value: number, range: Range): number {
  const clamped = Math.min(range.max, Math.max(range.min, value));
  const steps = Math.round((clamped - range.min) / range.step);
  // Rounded to hide binary fractions such as 0.15 + 14 × 0.05.
  return Math.min(range.max, Number((range.min + steps * range.step).toFixed(4)));
}

const clampTo = (range: Range) => (value: number) => Math.min(range.max, Math.max(range.min, value));
export const clampSpeed = clampTo(SPEED_RANGE);
// Only clamped: the default 0.86 lies between the slider's steps.
export const clampOpacity = clampTo(OPACITY_RANGE);

function numberIn(value: unknown, fallback: number, normalise: (value: number) => number): number {
  const number = typeof value === "string" && value.trim() !== "" ? Number(value) : value;
  return typeof number === "number" && Number.isFinite(number) ? normalise(number) : fallback;
}

/** The defaults with every valid stored field laid over them. */
export function repairSettings(stored: unknown): TeleprompterSettings {
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return { ...DEFAULT_SETTINGS };
  const raw = stored as Record<string, unknown>;
  const d = DEFAULT_SETTINGS;
  return {
    text: typeof raw.text === "string" ? raw.text : d.text,
    size: numberIn(raw.size, d.size, (v) => snap(v, SIZE_RANGE)),
    speed: numberIn(raw.speed, d.speed, clampSpeed),
    opacity: numberIn(raw.opacity, d.opacity, clampOpacity),
    color: (PROMPTER_COLORS as readonly unknown[]).includes(raw.color) ? (raw.color as string) : d.color,
    mirror: typeof raw.mirror === "boolean" ? raw.mirror : d.mirror,
    align: raw.align === "center" || raw.align === "left" ? raw.align : d.align,
  };
}

// Storage may be missing or refuse access; the view then works with the defaults.
export function readSettings(storage: Pick<Storage, "getItem"> | null): TeleprompterSettings {
  try {
    const text = storage?.getItem(PROMPTER_STORAGE_KEY);
    return repairSettings(text ? JSON.parse(text) : null);
  } catch {
    return { ...DEFAULT_SETTINGS };
  }
}

export function writeSettings(storage: Pick<Storage, "setItem"> | null, settings: TeleprompterSettings): void {
  try {
    storage?.setItem(PROMPTER_STORAGE_KEY, JSON.stringify(settings));
  } catch {
    // A full or blocked storage only loses the change across restarts.
  }
}

/** The page's local storage, or null where reading it throws. */
export function pageStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
