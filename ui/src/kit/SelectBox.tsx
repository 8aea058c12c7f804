import {
  Children,
  isValidElement,
  useCallback,
  useEffect,
  useId,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { createPortal } from "react-dom";
import { IconCheck, IconChevronDown } from "./icons";
import { placeSelectList, type ListPlacement } from "./placement";
import { useRowLabel } from "./rowLabel";

/** What onChange receives: shaped like a native select's change event where callers read it. */
export interface SelectChange {
  target: { value: string };
}

export interface SelectBoxProps {
  value: string | number;
  onChange: (e: SelectChange) => void;
  children?: ReactNode;
  disabled?: boolean;
  title?: string;
  className?: string;
  style?: CSSProperties;
}

interface SelectOption {
  value: string;
  label: ReactNode;
  disabled: boolean;
}

interface OptionLikeProps {
  value?: string | number;
  children?: ReactNode;
  disabled?: boolean;
}

function readOptions(children: ReactNode): SelectOption[] {
  const out: SelectOption[] = [];
  Children.forEach(children, (child) => {
    if (!isValidElement<OptionLikeProps>(child) || child.props.value === undefined) return;
    const { value, children: content, disabled } = child.props;
    const empty = content === undefined || content === null || content === "";
    out.push({ value: String(value), label: empty ? String(value) : content, disabled: !!disabled });
  });
  return out;
}

/**
 * A drop-down in the kit's look. The list floats in the document body so that no scrolling or
 * clipping parent can cut it off; focus stays on the button, which handles the keys.
 */
export function SelectBox({ value, onChange, children, disabled, title, className, style }: SelectBoxProps) {
  const options = readOptions(children);
  const chosen = options.findIndex((o) => o.value === String(value));
  const [place, setPlace] = useState<ListPlacement | null>(null);
  const [active, setActive] = useState(0);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const listId = useId();
  const shownId = useId();
  const buttonId = useId();
  const row = useRowLabel();
  const open = place !== null;

  const close = useCallback(() => setPlace(null), []);

  const openList = () => {
    const button = buttonRef.current;
    if (!button) return;
    setActive(Math.max(0, chosen));
    setPlace(placeSelectList(button.getBoundingClientRect(), options.length, window.innerHeight));
  };

  const choose = (i: number) => {
    const option = options[i];
    if (!option || option.disabled) return;
    onChange({ target: { value: option.value } });
    close();
    buttonRef.current?.focus();
  };

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (e: PointerEvent) => {
      const target = e.target as Node | null;
      if (buttonRef.current?.contains(target) || listRef.current?.contains(target)) return;
      close();
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    window.addEventListener("resize", close);
    window.addEventListener("blur", close);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown, true);
      window.removeEventListener("resize", close);
      window.removeEventListener("blur", close);
    };
  }, [open, close]);

  useEffect(() => {
    if (!open) return;
    const row = listRef.current?.children[active] as HTMLElement | undefined;
    row?.scrollIntoView?.({ block: "nearest" });
  }, [open, active]);

  useEffect(() => {
    if (disabled) close();
  }, [disabled, close]);

  const onKeyDown = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (!open) {
      if (e.key === "Enter" || e.key === " " || e.key === "ArrowDown") {
        e.preventDefault();
        openList();
      }
      return;
    }
    const last = options.length - 1;
    switch (e.key) {
      case "Escape":
        e.preventDefault();
        close();
        break;
      case "ArrowDown":
        e.preventDefault();
        setActive((a) => Math.min(last, a + 1));
        break;
      case "ArrowUp":
        e.preventDefault();
        setActive((a) => Math.max(0, a - 1));
        break;
      case "Home":
        e.preventDefault();
        setActive(0);
        break;
      case "End":
        e.preventDefault();
        setActive(Math.max(0, last));
        break;
      case "Enter":
      case " ":
        e.preventDefault();
        choose(active);
        break;
      case "Tab":
        close();
        break;
    }
  };

  // A button activates on the release of Space; that click would toggle the list straight back.
  const onKeyUp = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (e.key === " ") e.preventDefault();
  };

  const label = chosen >= 0 ? options[chosen].label : null;
  const optionId = (i: number) => `${listId}-${i}`;

  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className={["sel", open ? "open" : "", className ?? ""].filter(Boolean).join(" ")}
        style={style}
        title={title}
        disabled={disabled}
        aria-haspopup="listbox"
        // Read as the row's label (its text alone where it is text, without the hint), then the entry shown.
        id={buttonId}
        aria-label={row?.text}
        aria-labelledby={row ? `${row.text ? buttonId : row.id} ${shownId}` : undefined}
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-activedescendant={open && options[active] ? optionId(active) : undefined}
        onClick={() => (open ? close() : openList())}
        onKeyDown={onKeyDown}
        onKeyUp={onKeyUp}
      >
        <span className="sel-label" id={shownId}>
          {label}
        </span>
        <span className="sel-caret">
          <IconChevronDown size={14} />
        </span>
      </button>
      {place
        ? createPortal(
            <div
              ref={listRef}
              id={listId}
              className={place.up ? "sel-list up" : "sel-list"}
              role="listbox"
              style={{ left: place.left, top: place.top, width: place.width, height: place.height }}
              onMouseDown={(e) => e.preventDefault()}
            >
              {options.map((o, i) => (
                <div
                  key={o.value}
                  id={optionId(i)}
                  role="option"
                  aria-selected={i === chosen}
                  aria-disabled={o.disabled || undefined}
                  className={["sel-opt", i === chosen ? "chosen" : "", i === active ? "active" : "", o.disabled ? "disabled" : ""]
                    .filter(Boolean)
                    .join(" ")}
                  onMouseEnter={() => setActive(i)}
                  onClick={() => choose(i)}
                >
                  <span className="sel-check">{i === chosen ? <IconCheck size={14} /> : null}</span>
                  <span className="sel-opt-label">{o.label}</span>
                </div>
              ))}
            </div>,
            document.body,
          )
        : null}
    </>
  );
}
