import type { ReactNode, Ref } from "react";
import type { CaptureKind, MonitorEntry } from "../bridge/types";
import { DRAG_REGION_ATTRIBUTE } from "../framework/drag";
import {
  IconArea,
  IconChevronDown,
  IconClose,
  IconKeystrokes,
  IconLibrary,
  IconMicrophone,
  IconRecord,
  IconRefresh,
  IconScreen,
  IconSystemSound,
  IconTeleprompter,
  IconWebcam,
  IconWindow,
  LogoMark,
  SelectBox,
  SegmentedControl,
  ThemeToggle,
  type IconComponent,
} from "../kit";
import { cameraLabel, shortDeviceName } from "./choices";
import type { LauncherActions, LauncherState } from "./useLauncher";

const TABS: { mode: CaptureKind; label: string; Icon: IconComponent }[] = [
  { mode: "monitor", label: "Screen", Icon: IconScreen },
  { mode: "window", label: "Window", Icon: IconWindow },
  { mode: "region", label: "Area", Icon: IconArea },
];

const ratio = (width: number, height: number) => `${Math.max(1, width)} / ${Math.max(1, height)}`;

function Thumb({ url, width, height, Icon }: { url?: string; width: number; height: number; Icon: IconComponent }) {
  return (
    <span className="pick-thumb" style={{ aspectRatio: ratio(width, height) }}>
      {url ? <img src={url} alt="" draggable={false} /> : <Icon size={26} />}
    </span>
  );
}

function SourceCard(props: { chosen: boolean; title: string; onClick: () => void; thumb: ReactNode; children: ReactNode }) {
  return (
    <button
      type="button"
      className={props.chosen ? "pick-card chosen" : "pick-card"}
      title={props.title}
      aria-pressed={props.chosen}
      onClick={props.onClick}
    >
      {props.thumb}
      <span className="pick-name">{props.children}</span>
    </button>
  );
}

function ScreenGrid({ state, actions }: Sections) {
  return (
    <div className="pick-grid">
      {state.monitors.map((m) => (
        <SourceCard
          key={m.index}
          chosen={m.index === state.chosenMonitor}
          title={`${m.name} · ${m.width}×${m.height}`}
          onClick={() => actions.chooseMonitor(m.index)}
          thumb={<Thumb url={state.screenThumbs[m.index]} width={m.width} height={m.height} Icon={IconScreen} />}
        >
          {m.isPrimary ? <span className="pick-star">★</span> : null}
          {m.name}
        </SourceCard>
      ))}
    </div>
  );
}

function WindowGrid({ state, actions }: Sections) {
  return (
    <div className="pick-scroll">
      {state.windows.length === 0 ? (
        <p className="pick-empty">No windows found</p>
      ) : (
        <div className="pick-grid">
          {state.windows.map((w) => (
            <SourceCard
              key={w.hwnd}
              chosen={w.hwnd === state.chosenWindow}
              title={w.title}
              onClick={() => actions.chooseWindow(w.hwnd)}
              thumb={<Thumb url={state.windowThumbs[w.hwnd]} width={w.width} height={w.height} Icon={IconWindow} />}
            >
              {w.title}
            </SourceCard>
          ))}
        </div>
      )}
      <button
        type="button"
        className="icon-btn pick-refresh tip"
        data-tip="Refresh windows"
        aria-label="Refresh windows"
        onClick={() => void actions.refreshWindows()}
      >
        <IconRefresh size={18} />
      </button>
    </div>
  );
}

function AreaStage({ state, actions }: Sections) {
  const monitor: MonitorEntry | undefined = state.monitors.find((m) => m.index === state.chosenMonitor);
  const region = state.region;
  const percent = (part: number, whole: number) => `${(100 * part) / Math.max(1, whole)}%`;
  return (
    <div className="area-pane">
      {state.monitors.length > 1 ? (
        <div className="area-monitors">
          {state.monitors.map((m) => (
            <button
              key={m.index}
              type="button"
              className={m.index === state.chosenMonitor ? "area-monitor chosen" : "area-monitor"}
              title={m.name}
              aria-pressed={m.index === state.chosenMonitor}
              onClick={() => actions.chooseMonitor(m.index)}
            >
              {m.index}
            </button>
          ))}
        </div>
      ) : null}
      <button
        type="button"
        className="area-stage"
        title="Drag on the screen to choose an area"
        style={{ aspectRatio: monitor ? ratio(monitor.width, monitor.height) : "16 / 9" }}
        onClick={() => void actions.openPicker()}
      >
        {monitor && state.screenThumbs[monitor.index] ? (
          <img src={state.screenThumbs[monitor.index]} alt="" draggable={false} />
        ) : null}
        {region && monitor ? (
          <span
            className="area-region"
            data-testid="area-region"
            style={{
              left: percent(region.x, monitor.width),
              top: percent(region.y, monitor.height),
              width: percent(region.width, monitor.width),
              height: percent(region.height, monitor.height),
            }}
          />
        ) : (
          <span className="area-hint">
            <IconArea size={22} />
            Select area
          </span>
        )}
      </button>
      {region ? (
        <p className="area-size">
          {region.width}×{region.height} · click to change
        </p>
      ) : null}
    </div>
  );
}

function DeviceSwitch(props: {
  on: boolean;
  tip: string;
  Icon: IconComponent;
  onClick: () => void;
  caret?: { tip: string; open: boolean; onClick: () => void } | null;
}) {
  return (
    <span className={props.on ? "dev-group on" : "dev-group"}>
      <button
        type="button"
        className="dev-switch tip"
        data-tip={props.tip}
        aria-label={props.tip}
        aria-pressed={props.on}
        onClick={props.onClick}
      >
        <props.Icon size={19} />
      </button>
      {props.caret ? (
        <button
          type="button"
          className={props.caret.open ? "dev-caret open tip" : "dev-caret tip"}
          data-tip={props.caret.tip}
          aria-label={props.caret.tip}
          aria-expanded={props.caret.open}
          onClick={props.caret.onClick}
        >
          <IconChevronDown size={14} />
        </button>
      ) : null}
    </span>
  );
}

function DeviceBar({ state, actions }: Sections) {
  return (
    <div className="dev-bar">
      <DeviceSwitch
        on={state.mic}
        tip={state.mic ? "Microphone on" : "Microphone off"}
        Icon={IconMicrophone}
        onClick={actions.toggleMic}
        caret={
          state.mic && state.micDevices.length > 0
            ? { tip: "Choose microphone", open: state.menu === "mic", onClick: () => actions.toggleMenu("mic") }
            : null
        }
      />
      <DeviceSwitch
        on={state.systemAudio}
        tip={state.systemAudio ? "System audio on" : "System audio off"}
        Icon={IconSystemSound}
        onClick={actions.toggleSystemAudio}
      />
      <DeviceSwitch
        on={state.webcam}
        tip={state.webcam ? "Webcam on" : "Webcam off"}
        Icon={IconWebcam}
        onClick={() => void actions.toggleWebcam()}
        caret={
          state.webcam && state.cameras.length > 0
            ? { tip: "Choose camera", open: state.menu === "cam", onClick: () => actions.toggleMenu("cam") }
            : null
        }
      />
      <DeviceSwitch
        on={state.keystrokes}
        tip={
          state.keystrokes ? "Keystrokes on — every key (including typing) is logged for the on-screen overlay" : "Keystrokes off"
        }
        Icon={IconKeystrokes}
        onClick={actions.toggleKeystrokes}
      />
      <span className="dev-fps tip" data-tip="Frame rate">
        <SegmentedControl
          small
          value={String(state.fps) as "30" | "60"}
          options={[
            { key: "30", label: "30" },
            { key: "60", label: "60" },
          ]}
          onChange={(key) => actions.chooseFps(key === "30" ? 30 : 60)}
        />
      </span>
    </div>
  );
}

function DeviceMenu({ state, actions }: Sections) {
  if (state.menu === "mic" && state.mic) {
    return (
      <div className="dev-menu">
        <SelectBox value={state.micDevice} title="Microphone" onChange={(e) => actions.chooseMicDevice(e.target.value)}>
          <option value="">Default microphone</option>
          {state.micDevices.map((name) => (
            <option key={name} value={name}>
              {shortDeviceName(name)}
            </option>
          ))}
        </SelectBox>
      </div>
    );
  }
  if (state.menu === "cam" && state.webcam) {
    return (
      <div className="dev-menu">
        <SelectBox value={state.cameraId} title="Camera" onChange={(e) => actions.chooseCamera(e.target.value)}>
          {state.cameras.map((camera, i) => (
            <option key={camera.deviceId || i} value={camera.deviceId}>
              {cameraLabel(camera, i)}
            </option>
          ))}
        </SelectBox>
      </div>
    );
  }
  return null;
}

interface Sections {
  state: LauncherState;
  actions: LauncherActions;
}

export function IdleCard({ state, actions, cardRef }: Sections & { cardRef: Ref<HTMLDivElement> }) {
  const drag = { [DRAG_REGION_ATTRIBUTE]: "deep" };
  return (
    <div className="launcher" ref={cardRef}>
      <header className="pick-head" {...drag}>
        <LogoMark size={22} id="launcher-logo" />
        <span className="pick-brand">Pelko</span>
        <span className="pick-tools">
          <ThemeToggle />
          {[
            { tip: "Teleprompter", Icon: IconTeleprompter, onClick: actions.showTeleprompter },
            { tip: "Studio & library", Icon: IconLibrary, onClick: actions.hide },
            { tip: "Hide recorder", Icon: IconClose, onClick: actions.hide },
          ].map(({ tip, Icon, onClick }) => (
            <button
              key={tip}
              type="button"
              className="icon-btn tip tip-left"
              data-tip={tip}
              aria-label={tip}
              onClick={() => void onClick()}
            >
              <Icon size={18} />
            </button>
          ))}
        </span>
      </header>

      <div className="pick-tabs" role="tablist">
        {TABS.map(({ mode, label, Icon }) => (
          <button
            key={mode}
            type="button"
            role="tab"
            aria-selected={state.mode === mode}
            className={state.mode === mode ? "pick-tab active" : "pick-tab"}
            onClick={() => actions.chooseMode(mode)}
          >
            <Icon size={17} />
            {label}
          </button>
        ))}
      </div>

      {state.mode === "monitor" ? <ScreenGrid state={state} actions={actions} /> : null}
      {state.mode === "window" ? <WindowGrid state={state} actions={actions} /> : null}
      {state.mode === "region" ? <AreaStage state={state} actions={actions} /> : null}

      <DeviceBar state={state} actions={actions} />
      <DeviceMenu state={state} actions={actions} />

      <button
        type="button"
        className="btn btn-primary pick-record"
        disabled={state.busy || state.monitors.length === 0}
        onClick={() => void actions.record()}
      >
        <IconRecord size={18} />
        Record
      </button>
      {state.error ? <p className="pick-error">{state.error}</p> : null}
    </div>
  );
}
