import { useEffect, useState } from "react";
import { DRAG_REGION_ATTRIBUTE } from "../framework/drag";
import { currentWindow, type AppWindow } from "../framework/window";
import { LogoMark } from "../kit/LogoMark";

export type TitleBarWindow = Pick<AppWindow, "isMaximized" | "onResized" | "minimize" | "toggleMaximize" | "close">;

const ignore = () => undefined;

function MaximizeIcon({ restore }: { restore: boolean }) {
  return (
    <svg width="10" height="10" viewBox="0 0 10 10" fill="none" stroke="currentColor" strokeWidth="1" aria-hidden="true">
      {restore ? (
        <>
          <rect x="0.5" y="2.5" width="7" height="7" />
          <path d="M2.5 2.5V0.5h7v7h-2" />
        </>
      ) : (
        <rect x="0.5" y="0.5" width="9" height="9" />
      )}
    </svg>
  );
}

// The main window's own title bar: the window has no frame, so the bar moves it and holds its
// three buttons.
export function TitleBar({ title, win }: { title?: string; win?: TitleBarWindow }) {
  const [own] = useState<TitleBarWindow>(() => win ?? currentWindow());
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    let live = true;
    const ask = () => own.isMaximized().then((value) => live && setMaximized(value === true), ignore);
    void ask();
    let unlisten: (() => void) | null = null;
    own.onResized(() => void ask()).then((stop) => (live ? (unlisten = stop) : stop()), ignore);
    return () => {
      live = false;
      unlisten?.();
    };
  }, [own]);

  return (
    <div className="tb" {...{ [DRAG_REGION_ATTRIBUTE]: "deep" }}>
      <LogoMark size={16} id="tb-logo" />
      <span className="tb-title">{title || "Pelko"}</span>
      <span className="tb-spacer" />
      <button
        type="button"
        className="tb-btn"
        aria-label="Minimize"
        title="Minimize"
        onClick={() => void own.minimize().catch(ignore)}
      >
        <svg width="10" height="10" viewBox="0 0 10 10" stroke="currentColor" strokeWidth="1" aria-hidden="true">
          <path d="M0 5.5h10" />
        </svg>
      </button>
      <button
        type="button"
        className="tb-btn"
        aria-label={maximized ? "Restore" : "Maximize"}
        title={maximized ? "Restore" : "Maximize"}
        onClick={() => void own.toggleMaximize().catch(ignore)}
      >
        <MaximizeIcon restore={maximized} />
      </button>
      <button
        type="button"
        className="tb-btn tb-close"
        aria-label="Close"
        title="Close"
        onClick={() => void own.close().catch(ignore)}
      >
        <svg width="10" height="10" viewBox="0 0 10 10" stroke="currentColor" strokeWidth="1" aria-hidden="true">
          <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" />
        </svg>
      </button>
    </div>
  );
}
