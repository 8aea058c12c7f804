import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ClipboardEvent,
  type CSSProperties,
  type KeyboardEvent,
  type PointerEvent as ReactPointerEvent,
} from "react";
import { createPortal } from "react-dom";
import { hexToHsv, hsvToHex, isHexColor, type Hsv } from "../base/color";
import { clamp01 } from "../base/math";
import { hexFieldColor, pasteIntoHexField } from "./hexField";
import { rowName, useRowLabel } from "./rowLabel";
import { placeColorPanel, type PanelPlacement } from "./placement";
import { addRecentColor, recentColors } from "./recentColors";

export const PRESET_COLORS = [
  "#ffffff",
  "#1d1d1f",
  "#0a84ff",
  "#30d158",
  "#ff9f0a",
  "#ff375f",
  "#bf5af2",
  "#64d2ff",
  "#ffd60a",
  "#98989d",
] as const;

export interface ColorPickerProps {
  /** Shown as "#ffffff" unless it is "#" and six hex digits; stored documents may hold anything. */
  value: unknown;
  onChange: (color: string) => void;
  wide?: boolean;
  title?: string;
}

interface PickerColor {
  hsv: Hsv;
  hex: string;
}

function fromHex(hex: string): PickerColor {
  return { hsv: hexToHsv(hex), hex };
}

/** Pointer position inside an element as shares of its width and height, each 0 … 1. */
function shareIn(e: ReactPointerEvent<HTMLElement>): [number, number] {
  const r = e.currentTarget.getBoundingClientRect();
  const x = r.width > 0 ? (e.clientX - r.left) / r.width : 0;
  const y = r.height > 0 ? (e.clientY - r.top) / r.height : 0;
  return [clamp01(x), clamp01(y)];
}

export function ColorPicker({ value, onChange, wide, title }: ColorPickerProps) {
  const shown = isHexColor(value) ? value.toLowerCase() : "#ffffff";
  // Hue, saturation and value live here rather than being derived from the hex text, so dragging
  // through greys and black keeps the hue the user chose.
  const [color, setColor] = useState<PickerColor>(() => fromHex(shown));
  const colorRef = useRef(color);
  colorRef.current = color;
  const [place, setPlace] = useState<PanelPlacement | null>(null);
  const [recent, setRecent] = useState<string[]>([]);
  // The hex field's text while the user edits it; null shows the current colour. Mirrored in a ref
  // because the field can blur while the panel is being taken down.
  const [draft, setDraftState] = useState<string | null>(null);
  const draftRef = useRef<string | null>(null);
  const setDraft = (text: string | null) => {
    draftRef.current = text;
    setDraftState(text);
  };
  const buttonRef = useRef<HTMLButtonElement>(null);
  const row = useRowLabel();
  const panelRef = useRef<HTMLDivElement>(null);
  const dragRef = useRef<"sv" | "hue" | null>(null);
  const open = place !== null;

  // A value from outside (undo, another control) that differs from what the picker shows.
  useEffect(() => {
    if (shown !== colorRef.current.hex) setColor(fromHex(shown));
  }, [shown]);

  const emit = useCallback(
    (next: PickerColor) => {
      setColor(next);
      if (next.hex !== colorRef.current.hex) onChange(next.hex);
      colorRef.current = next;
    },
    [onChange],
  );

  const reposition = useCallback(() => {
    const button = buttonRef.current;
    if (button) setPlace(placeColorPanel(button.getBoundingClientRect(), window.innerWidth, window.innerHeight));
  }, []);

  const applyDraft = () => {
    const text = draftRef.current;
    if (text === null) return;
    setDraft(null);
    const hex = hexFieldColor(text);
    if (hex) emit(fromHex(hex));
  };

  // Closing counts as leaving the field, except by Escape, which drops what was typed.
  const close = (keepDraft: boolean) => {
    if (keepDraft) applyDraft();
    else setDraft(null);
    setPlace(null);
    addRecentColor(colorRef.current.hex);
  };
  const closeRef = useRef(close);
  closeRef.current = close;

  const toggle = () => {
    if (open) {
      close(true);
      return;
    }
    setRecent(recentColors());
    reposition();
  };

  useLayoutEffect(() => {
    if (!open) return;
    const onPointerDown = (e: PointerEvent) => {
      const target = e.target as Node | null;
      if (buttonRef.current?.contains(target) || panelRef.current?.contains(target)) return;
      closeRef.current(true);
    };
    const onKeyDown = (e: globalThis.KeyboardEvent) => {
      if (e.key === "Escape") closeRef.current(false);
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    document.addEventListener("keydown", onKeyDown);
    window.addEventListener("resize", reposition);
    window.addEventListener("scroll", reposition, true);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown, true);
      document.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("resize", reposition);
      window.removeEventListener("scroll", reposition, true);
    };
  }, [open, reposition]);

  const dragTo = (e: ReactPointerEvent<HTMLDivElement>) => {
    const [x, y] = shareIn(e);
    const [h, s, v] = colorRef.current.hsv;
    const hsv: Hsv = dragRef.current === "sv" ? [h, x, 1 - y] : [Math.min(359.9, x * 360), s, v];
    setDraft(null);
    emit({ hsv, hex: hsvToHex(...hsv) });
  };

  const dragHandlers = (kind: "sv" | "hue") => ({
    onPointerDown: (e: ReactPointerEvent<HTMLDivElement>) => {
      if (e.button !== 0) return;
      e.preventDefault();
      e.currentTarget.setPointerCapture?.(e.pointerId);
      dragRef.current = kind;
      dragTo(e);
    },
    onPointerMove: (e: ReactPointerEvent<HTMLDivElement>) => {
      if (dragRef.current === kind) dragTo(e);
    },
    onPointerUp: () => {
      dragRef.current = null;
    },
    onLostPointerCapture: () => {
      dragRef.current = null;
    },
  });

  const choose = (hex: string) => {
    setDraft(null);
    emit(fromHex(hex));
  };

  const onFieldKey = (e: KeyboardEvent<HTMLInputElement>) => {
    // The studio's shortcuts listen on the document; typing a colour must not trigger them.
    e.stopPropagation();
    if (e.key === "Enter") {
      e.preventDefault();
      applyDraft();
    } else if (e.key === "Escape") {
      e.preventDefault();
      close(false);
    }
  };

  const onFieldPaste = (e: ClipboardEvent<HTMLInputElement>) => {
    e.preventDefault();
    const input = e.currentTarget;
    const field = input.value;
    const start = input.selectionStart ?? field.length;
    const end = input.selectionEnd ?? field.length;
    setDraft(pasteIntoHexField(field, start, end, e.clipboardData.getData("text")));
  };

  const [h, s, v] = color.hsv;
  const hue = `hsl(${h}, 100%, 50%)`;
  const chip = (c: string) => (
    <button
      key={c}
      type="button"
      className={c === color.hex ? "cp-chip active" : "cp-chip"}
      style={{ background: c }}
      aria-label={c}
      onClick={() => choose(c)}
    />
  );

  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className={wide ? "cp-btn wide" : "cp-btn"}
        title={title || "Pick a colour"}
        aria-haspopup="dialog"
        {...rowName(row, false)}
        aria-expanded={open}
        style={{ "--cp-color": color.hex } as CSSProperties}
        onClick={toggle}
      >
        <span className="cp-btn-fill" />
      </button>
      {place
        ? createPortal(
            <div
              ref={panelRef}
              className={place.up ? "cp-panel up" : "cp-panel"}
              role="dialog"
              aria-label="Colour"
              style={{ left: place.left, top: place.top }}
            >
              <div className="cp-sv" style={{ "--cp-hue": hue } as CSSProperties} {...dragHandlers("sv")}>
                <span className="cp-sv-dot" style={{ left: `${s * 100}%`, top: `${(1 - v) * 100}%`, background: color.hex }} />
              </div>
              <div className="cp-hue" {...dragHandlers("hue")}>
                <span className="cp-hue-dot" style={{ left: `${(h / 360) * 100}%`, background: hue }} />
              </div>
              <div className="cp-hex">
                <span className="cp-hex-swatch" style={{ background: color.hex }} />
                <span className="cp-hash">#</span>
                <input
                  className="cp-hex-input"
                  aria-label="Hex colour"
                  maxLength={6}
                  spellCheck={false}
                  autoComplete="off"
                  value={draft ?? color.hex.slice(1).toUpperCase()}
                  onChange={(e) => setDraft(e.target.value)}
                  onKeyDown={onFieldKey}
                  onKeyUp={(e) => e.stopPropagation()}
                  onPaste={onFieldPaste}
                  onBlur={applyDraft}
                />
              </div>
              <div className="cp-chips">{PRESET_COLORS.map(chip)}</div>
              {recent.length > 0 ? <div className="cp-chips recent">{recent.map(chip)}</div> : null}
            </div>,
            document.body,
          )
        : null}
    </>
  );
}
