import { useState } from "react";
import type { CustomAspect } from "../../model/project";

/** What a typed side stores: an empty, zero or unreadable entry gives 1; the rest is held to 1 … 64. */
export function ratioSide(text: string): number {
  const n = Number(text.trim());
  if (text.trim() === "" || !Number.isFinite(n) || n === 0) return 1;
  return Math.min(64, Math.max(1, n));
}

// While focused the field keeps what is typed, so clearing it to type "21" passes through 1 and
// 2 in the store without rewriting the text; leaving it shows the stored side.
function Side({ label, value, onChange }: { label: string; value: number; onChange: (v: number) => void }) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <input
      className="insp-field ratio-side"
      type="text"
      inputMode="numeric"
      aria-label={label}
      value={typed ?? String(value)}
      onFocus={(e) => setTyped(e.target.value)}
      onChange={(e) => {
        setTyped(e.target.value);
        onChange(ratioSide(e.target.value));
      }}
      onBlur={() => setTyped(null)}
    />
  );
}

export function CustomRatio({ value, onChange }: { value: CustomAspect; onChange: (next: CustomAspect) => void }) {
  return (
    <div className="ratio-fields">
      <Side label="Width" value={value.w} onChange={(w) => onChange({ ...value, w })} />
      <span className="ratio-colon">:</span>
      <Side label="Height" value={value.h} onChange={(h) => onChange({ ...value, h })} />
    </div>
  );
}
