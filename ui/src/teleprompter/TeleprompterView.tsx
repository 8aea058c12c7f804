import { useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { excludeFromCapture } from "../bridge/commands";
import { PROMPTER_LABEL } from "../bridge/overlays";
import { DRAG_REGION_ATTRIBUTE } from "../framework/drag";
import { currentWindow } from "../framework/window";
import { IconClose, IconPause, IconPlay, IconRename, IconRestart } from "../kit/icons";
import { RangeSlider } from "../kit/RangeSlider";
import { scrollStep } from "./scrolling";
import {
  OPACITY_RANGE,
  PROMPTER_COLORS,
  SIZE_RANGE,
  SPEED_RANGE,
  clampOpacity,
  clampSpeed,
  pageStorage,
  readSettings,
  snap,
  writeSettings,
  type TeleprompterSettings,
} from "./settings";
import { settled } from "../framework/settled";

export const PROMPTER_EXCLUDE_AGAIN_MS = 300;

export interface TeleprompterViewProps {
  storage?: Storage | null;
  exclude?: () => Promise<unknown>;
  closeWindow?: () => Promise<unknown>;
}

const dragRegion = { [DRAG_REGION_ATTRIBUTE]: "" };

// Keys typed into a text field belong to the field.
function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !["range", "checkbox", "radio", "button", "submit", "reset", "color"].includes(target.type);
}

export function TeleprompterView({
  storage: givenStorage,
  exclude = () => excludeFromCapture(PROMPTER_LABEL),
  closeWindow = () => currentWindow().close(),
}: TeleprompterViewProps) {
  // Looked up once: the key handler depends on it and should not be re-added on every render.
  const [storage] = useState(() => (givenStorage === undefined ? pageStorage() : givenStorage));
  const [settings, setSettings] = useState<TeleprompterSettings>(() => readSettings(storage));
  const [editing, setEditing] = useState(false);
  const [playing, setPlaying] = useState(false);
  const [progress, setProgress] = useState(0);
  const scroller = useRef<HTMLDivElement>(null);
  const position = useRef(0);

  const update = useCallback(
    (change: (last: TeleprompterSettings) => Partial<TeleprompterSettings>) =>
      setSettings((last) => {
        const next = { ...last, ...change(last) };
        writeSettings(storage, next);
        return next;
      }),
    [storage],
  );

  useEffect(() => {
    void settled(exclude);
    const timer = setTimeout(() => void settled(exclude), PROMPTER_EXCLUDE_AGAIN_MS);
    return () => clearTimeout(timer);
    // Runs once, when the window opens: the default exclude is a new function on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Each start of playing and each change of speed restarts the frame clock.
  const speed = settings.speed;
  useEffect(() => {
    if (!playing) return;
    let previousMs = performance.now();
    let frame = requestAnimationFrame(function advance() {
      const nowMs = performance.now();
      const element = scroller.current;
      if (!element) return;
      const step = scrollStep(position.current, speed, (nowMs - previousMs) / 1000, element.scrollHeight, element.clientHeight);
      previousMs = nowMs;
      position.current = step.position;
      element.scrollTop = step.position;
      setProgress(step.progress);
      if (step.atEnd) setPlaying(false);
      else frame = requestAnimationFrame(advance);
    });
    return () => cancelAnimationFrame(frame);
  }, [playing, speed]);

  // The reading area comes back where it was left after editing.
  useLayoutEffect(() => {
    if (!editing && scroller.current) scroller.current.scrollTop = position.current;
  }, [editing]);

  const toTop = useCallback(() => {
    position.current = 0;
    if (scroller.current) scroller.current.scrollTop = 0;
    setProgress(0);
  }, []);

  const toggleEditing = () => {
    setPlaying(false);
    setEditing((last) => !last);
  };

  // Only the reading area scrolls: while editing nothing plays.
  const togglePlaying = useCallback(() => {
    if (!editing) setPlaying((last) => !last);
  }, [editing]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (isTextField(event.target)) return;
      if (event.key === " " || event.code === "Space") {
        event.preventDefault();
        togglePlaying();
      } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
        event.preventDefault();
        const delta = event.key === "ArrowUp" ? SPEED_RANGE.step : -SPEED_RANGE.step;
        update((last) => ({ speed: clampSpeed(last.speed + delta) }));
      } else if (event.key === "Home") {
        event.preventDefault();
        toTop();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [update, toTop, togglePlaying]);

  // Scrolling by hand while paused moves the starting point of the next play.
  const onScroll = () => {
    const element = scroller.current;
    if (playing || !element) return;
    position.current = element.scrollTop;
    const end = Math.max(1, element.scrollHeight - element.clientHeight);
    setProgress(Math.min(1, element.scrollTop / end));
  };

  const rootStyle = { "--pr-bg-opacity": settings.opacity } as CSSProperties;
  const textStyle: CSSProperties = {
    color: settings.color,
    fontSize: settings.size,
    textAlign: settings.align,
    transform: settings.mirror ? "scaleX(-1)" : undefined,
  };

  return (
    <div className="pr-root" style={rootStyle} data-testid="prompter">
      <div className="pr-bar" {...dragRegion}>
        <span className="pr-title" {...dragRegion}>
          Prompter
        </span>
        <BarButton tip={playing ? "Pause (Space)" : "Play (Space)"} active={playing} disabled={editing} onClick={togglePlaying}>
          {playing ? <IconPause size={16} /> : <IconPlay size={16} />}
        </BarButton>
        <BarButton tip="Back to top (Home)" onClick={toTop}>
          <IconRestart size={16} />
        </BarButton>
        <BarButton tip={editing ? "Done editing" : "Edit script"} active={editing} onClick={toggleEditing}>
          <IconRename size={16} />
        </BarButton>
        <span className="pr-sep" />
        <BarButton tip="Smaller text" onClick={() => update((s) => ({ size: snap(s.size - SIZE_RANGE.step, SIZE_RANGE) }))}>
          A−
        </BarButton>
        <BarButton tip="Bigger text" onClick={() => update((s) => ({ size: snap(s.size + SIZE_RANGE.step, SIZE_RANGE) }))}>
          A+
        </BarButton>
        <RangeSlider
          className="tip pr-slider"
          data-tip="Scroll speed (↑ / ↓)"
          aria-label="Scroll speed (↑ / ↓)"
          min={SPEED_RANGE.min}
          max={SPEED_RANGE.max}
          step={SPEED_RANGE.step}
          value={settings.speed}
          onChange={(event) => update(() => ({ speed: clampSpeed(Number(event.target.value)) }))}
        />
        <RangeSlider
          className="tip pr-slider"
          data-tip="Background opacity"
          aria-label="Background opacity"
          min={OPACITY_RANGE.min}
          max={OPACITY_RANGE.max}
          step={OPACITY_RANGE.step}
          value={settings.opacity}
          onChange={(event) => update(() => ({ opacity: clampOpacity(Number(event.target.value)) }))}
        />
        <span className="pr-colors">
          {PROMPTER_COLORS.map((color) => (
            <button
              key={color}
              type="button"
              aria-label={color}
              aria-pressed={settings.color === color}
              className={settings.color === color ? "pr-dot pr-dot-on" : "pr-dot"}
              style={{ background: color }}
              onClick={() => update(() => ({ color }))}
            />
          ))}
        </span>
        <BarButton
          tip="Mirror (for a beam splitter)"
          active={settings.mirror}
          onClick={() => update((s) => ({ mirror: !s.mirror }))}
        >
          ⇋
        </BarButton>
        <BarButton
          tip="Centre text"
          active={settings.align === "center"}
          onClick={() => update((s) => ({ align: s.align === "center" ? "left" : "center" }))}
        >
          ≡
        </BarButton>
        <span className="pr-spacer" {...dragRegion} />
        <BarButton tip="Close prompter" className="pr-close" onClick={() => void settled(closeWindow)}>
          <IconClose size={16} />
        </BarButton>
      </div>
      <div className="pr-progress">
        <div className="pr-progress-fill" data-testid="prompter-progress" style={{ width: `${progress * 100}%` }} />
      </div>
      {editing ? (
        <textarea
          className="pr-edit"
          placeholder="Type or paste your script…"
          value={settings.text}
          style={{ fontSize: Math.min(22, settings.size * 0.6) }}
          onChange={(event) => {
            const text = event.target.value;
            update(() => ({ text }));
          }}
          autoFocus
        />
      ) : (
        <>
          <div
            ref={scroller}
            className="pr-scroll"
            data-testid="prompter-script"
            onWheel={() => setPlaying(false)}
            onScroll={onScroll}
          >
            <div className="pr-text" style={textStyle}>
              {settings.text.split("\n").map((line, index) => (
                <p key={index}>{line === "" ? "\u00a0" : line}</p>
              ))}
            </div>
          </div>
          <div className="pr-readline" />
        </>
      )}
    </div>
  );
}

interface BarButtonProps {
  tip: string;
  active?: boolean;
  disabled?: boolean;
  className?: string;
  onClick: () => void;
  children: ReactNode;
}

function BarButton({ tip, active = false, disabled = false, className, onClick, children }: BarButtonProps) {
  const classes = ["pr-btn", "tip", active ? "pr-on" : "", className ?? ""].filter(Boolean).join(" ");
  return (
    <button type="button" className={classes} data-tip={tip} aria-label={tip} disabled={disabled} onClick={onClick}>
      {children}
    </button>
  );
}
