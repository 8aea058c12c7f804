import type { ReactNode } from "react";

// Line icons on a 24-unit grid, stroked in the current text colour so they follow the theme.

export interface IconProps {
  size?: number;
}

export type IconComponent = ((props: IconProps) => JSX.Element) & { displayName: string };

function lineIcon(name: string, body: ReactNode): IconComponent {
  const Icon = ({ size = 20 }: IconProps) => (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {body}
    </svg>
  );
  Icon.displayName = name;
  return Icon;
}

const solid = { fill: "currentColor", stroke: "none" } as const;

export const IconRecord = lineIcon(
  "IconRecord",
  <>
    <circle cx="12" cy="12" r="8.5" />
    <circle cx="12" cy="12" r="4" {...solid} />
  </>,
);

export const IconLibrary = lineIcon(
  "IconLibrary",
  <>
    <rect x="4" y="4" width="7" height="7" rx="2" />
    <rect x="13" y="4" width="7" height="7" rx="2" />
    <rect x="4" y="13" width="7" height="7" rx="2" />
    <rect x="13" y="13" width="7" height="7" rx="2" />
  </>,
);

export const IconPlay = lineIcon("IconPlay", <path d="M8 5.5v13l10.5-6.5z" fill="currentColor" />);

export const IconPause = lineIcon(
  "IconPause",
  <>
    <rect x="6.5" y="5" width="3.5" height="14" rx="1" fill="currentColor" />
    <rect x="14" y="5" width="3.5" height="14" rx="1" fill="currentColor" />
  </>,
);

export const IconDelete = lineIcon(
  "IconDelete",
  <path d="M4 7h16M10 11v6M14 11v6M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2-2l1-12M9 7V4h6v3" />,
);

export const IconFolder = lineIcon(
  "IconFolder",
  <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />,
);

export const IconPlus = lineIcon("IconPlus", <path d="M12 5v14M5 12h14" />);

export const IconClose = lineIcon("IconClose", <path d="M6 6l12 12M18 6L6 18" />);

export const IconRefresh = lineIcon(
  "IconRefresh",
  <path d="M19.5 10.5A8 8 0 0 0 5 7.5M4.5 3.5v4h4M4.5 13.5A8 8 0 0 0 19 16.5M19.5 20.5v-4h-4" />,
);

export const IconRename = lineIcon("IconRename", <path d="M4 20h4L19 9a2.83 2.83 0 0 0-4-4L4 16zM13.5 6.5l4 4" />);

export const IconInfo = lineIcon(
  "IconInfo",
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 11v5.5M12 7.5h.01" />
  </>,
);

export const IconUpdate = lineIcon("IconUpdate", <path d="M12 4v11M7.5 10.5L12 15l4.5-4.5M5 19.5h14" />);

export const IconScreen = lineIcon(
  "IconScreen",
  <>
    <rect x="3" y="4" width="18" height="12" rx="2" />
    <path d="M8 20h8M12 16v4" />
  </>,
);

export const IconWindow = lineIcon(
  "IconWindow",
  <>
    <rect x="3" y="4" width="18" height="16" rx="2" />
    <path d="M3 9h18M6.5 6.5h.01M9.5 6.5h.01" />
  </>,
);

export const IconArea = lineIcon(
  "IconArea",
  <path d="M4 8.5V5a1 1 0 0 1 1-1h3.5M15.5 4H19a1 1 0 0 1 1 1v3.5M20 15.5V19a1 1 0 0 1-1 1h-3.5M8.5 20H5a1 1 0 0 1-1-1v-3.5M10 12h4M12 10v4" />,
);

export const IconMicrophone = lineIcon(
  "IconMicrophone",
  <>
    <rect x="9" y="3" width="6" height="11" rx="3" />
    <path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M9 21h6" />
  </>,
);

export const IconSystemSound = lineIcon(
  "IconSystemSound",
  <path d="M4 9.5h3.5L12 5.5v13l-4.5-4H4zM15.5 9a4 4 0 0 1 0 6M18 6.5a7.5 7.5 0 0 1 0 11" />,
);

export const IconWebcam = lineIcon(
  "IconWebcam",
  <>
    <circle cx="12" cy="10" r="6.5" />
    <circle cx="12" cy="10" r="2.2" />
    <path d="M8 21h8M12 16.5V21" />
  </>,
);

export const IconKeystrokes = lineIcon(
  "IconKeystrokes",
  <>
    <rect x="2.5" y="6" width="19" height="12" rx="2.5" />
    <path d="M6.5 10h.01M10 10h.01M14 10h.01M17.5 10h.01M8 14h8" />
  </>,
);

export const IconRestart = lineIcon("IconRestart", <path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3M4.5 3.5V7.5h4" />);

export const IconTeleprompter = lineIcon(
  "IconTeleprompter",
  <>
    <rect x="4" y="3" width="16" height="18" rx="2.5" />
    <path d="M8 8h8M8 12h8M8 16h5" />
  </>,
);

export const IconCursor = lineIcon("IconCursor", <path d="M6 3.5v15l4-4 2.8 6 2.6-1.2-2.8-6H18z" />);

// The studio's inspector rail.

export const IconCanvas = lineIcon(
  "IconCanvas",
  <>
    <rect x="3" y="5" width="18" height="14" rx="2" />
    <path d="M3 16l5-5 4 4 3-3 6 6" />
    <circle cx="16" cy="9" r="1.5" />
  </>,
);

export const IconZoom = lineIcon(
  "IconZoom",
  <>
    <circle cx="11" cy="11" r="6.5" />
    <path d="M20 20l-4.4-4.4M11 8.5v5M8.5 11h5" />
  </>,
);

export const IconCamera = lineIcon(
  "IconCamera",
  <>
    <rect x="3" y="7" width="12" height="10" rx="2" />
    <path d="M15 11l5.5-3v8L15 13z" />
  </>,
);

export const IconEffects = lineIcon(
  "IconEffects",
  <path d="M11 3l1.8 4.7 4.7 1.8-4.7 1.8L11 16l-1.8-4.7L4.5 9.5l4.7-1.8zM18 14.5l.9 2.1 2.1.9-2.1.9-.9 2.1-.9-2.1-2.1-.9 2.1-.9z" />,
);

export const IconText = lineIcon("IconText", <path d="M5 7V4.5h14V7M12 4.5v15M9 19.5h6" />);

export const IconSections = lineIcon(
  "IconSections",
  <>
    <rect x="2.5" y="6.5" width="5" height="11" rx="1.5" />
    <rect x="9.5" y="4" width="5" height="16" rx="1.5" />
    <rect x="16.5" y="6.5" width="5" height="11" rx="1.5" />
  </>,
);

export const IconSound = lineIcon("IconSound", <path d="M4 10v4M8 7v10M12 4v16M16 8v8M20 11v2" />);

export const IconShortcuts = lineIcon(
  "IconShortcuts",
  <path d="M9 9V6.5A2.5 2.5 0 1 0 6.5 9zm0 0h6m-6 0v6m6-6V6.5A2.5 2.5 0 1 1 17.5 9zm0 0v6m0 0H9m6 0v2.5a2.5 2.5 0 1 0 2.5-2.5zm-6 0v2.5A2.5 2.5 0 1 1 6.5 15z" />,
);

export const IconUndo = lineIcon("IconUndo", <path d="M9 14L4 9l5-5M4 9h10.5a5.5 5.5 0 0 1 0 11H11" />);

export const IconRedo = lineIcon("IconRedo", <path d="M15 14l5-5-5-5M20 9H9.5a5.5 5.5 0 0 0 0 11H13" />);

export const IconExport = lineIcon(
  "IconExport",
  <path d="M12 15V3.5M7.5 8L12 3.5 16.5 8M5 14v4a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2v-4" />,
);

export const IconBack = lineIcon("IconBack", <path d="M15 5l-7 7 7 7" />);

export const IconSun = lineIcon(
  "IconSun",
  <>
    <circle cx="12" cy="12" r="4" />
    <path d="M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4" />
  </>,
);

export const IconMoon = lineIcon("IconMoon", <path d="M20 14.5A8.5 8.5 0 0 1 9.5 4 8.5 8.5 0 1 0 20 14.5z" />);

// Parts of the controls themselves.

export const IconChevronDown = lineIcon("IconChevronDown", <path d="M6 9l6 6 6-6" />);

export const IconCheck = lineIcon("IconCheck", <path d="M5 12.5l4.5 4.5L19 7.5" />);
