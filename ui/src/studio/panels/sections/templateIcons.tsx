// A line icon per section template on a 20-unit grid, stroked in the current text colour.
import type { ReactNode } from "react";

const dot = (cx: number, cy: number, r = 0.9) => <circle cx={cx} cy={cy} r={r} fill="currentColor" stroke="none" />;

export const templateIconShapes: Readonly<Record<string, ReactNode>> = {
  // Words
  title: <path d="M4.5 4.5h11M10 4.5v8.5M6.5 16h7" />,
  chapter: (
    <>
      <path d="M5.5 3h9v14l-4.5-3.2L5.5 17z" />
      <path d="M9 6.8l1.3-1v4.6" />
    </>
  ),
  quote: (
    <>
      <path d="M3.5 13.5c0-4 1.5-6.5 4.5-8" />
      <rect x="3.5" y="10.5" width="3.5" height="3.5" rx="1" />
      <path d="M11 13.5c0-4 1.5-6.5 4.5-8" />
      <rect x="11" y="10.5" width="3.5" height="3.5" rx="1" />
    </>
  ),
  list: (
    <>
      {dot(4.5, 5)}
      {dot(4.5, 10)}
      {dot(4.5, 15)}
      <path d="M8 5h8.5M8 10h8.5M8 15h6" />
    </>
  ),
  steps: <path d="M2.5 16.5h4v-4h4v-4h4v-4h3" />,
  checklist: (
    <>
      <path d="M3 5.5l1.5 1.5L7.5 4M3 11.5l1.5 1.5 3-3" />
      <rect x="3" y="15" width="3" height="3" rx="0.8" />
      <path d="M10 5.5h7.5M10 11.5h7.5M10 16.5h5" />
    </>
  ),
  compare: (
    <>
      <rect x="2.5" y="3.5" width="15" height="13" rx="2" />
      <path d="M10 3.5v13M4.8 7.5h3M4.8 10.5h3M12.2 7.5h3M12.2 10.5h3" />
    </>
  ),
  cards: (
    <>
      <rect x="2" y="5" width="4.6" height="10" rx="1.2" />
      <rect x="7.7" y="5" width="4.6" height="10" rx="1.2" />
      <rect x="13.4" y="5" width="4.6" height="10" rx="1.2" />
    </>
  ),
  shortcut: (
    <>
      <rect x="2" y="6" width="6.5" height="7" rx="1.6" />
      <rect x="11.5" y="6" width="6.5" height="7" rx="1.6" />
      <path d="M10 8.5v2M9 9.5h2M2 15.5h6.5M11.5 15.5h6.5" />
    </>
  ),
  code: <path d="M6.5 6l-4 4 4 4M13.5 6l4 4-4 4M11.2 4.5l-2.4 11" />,

  // Numbers
  stat: (
    <>
      <circle cx="6" cy="6" r="2.2" />
      <circle cx="14" cy="14" r="2.2" />
      <path d="M15.5 4L4.5 16" />
    </>
  ),
  kpi: (
    <>
      <rect x="2.5" y="2.5" width="6.5" height="6.5" rx="1.5" />
      <rect x="11" y="2.5" width="6.5" height="6.5" rx="1.5" />
      <rect x="2.5" y="11" width="6.5" height="6.5" rx="1.5" />
      <rect x="11" y="11" width="6.5" height="6.5" rx="1.5" />
      <path d="M4.8 5.8h2M13.3 5.8h2M4.8 14.3h2M13.3 14.3h2" />
    </>
  ),
  bar: <path d="M2.5 17h15M5 14V10M10 14V4.5M15 14V7.5" />,
  hbar: <path d="M3 2.5v15M6 5h10.5M6 10h7M6 15h4" />,
  line: (
    <>
      <path d="M2.5 2.5v15h15" />
      <path d="M5 13l3.5-4 3 2.5 5-6.5" />
    </>
  ),
  donut: (
    <>
      <circle cx="10" cy="10" r="7" />
      <circle cx="10" cy="10" r="3" />
      <path d="M10 3v4M12.6 12.1l3.1 2.2" />
    </>
  ),
  timeline: (
    <>
      <path d="M2 10h16M5 5.5v2.5M10 12v2.5M15 5.5v2.5" />
      <circle cx="5" cy="10" r="1.5" />
      <circle cx="10" cy="10" r="1.5" />
      <circle cx="15" cy="10" r="1.5" />
    </>
  ),
  countdown: (
    <>
      <circle cx="10" cy="11" r="6.5" />
      <path d="M10 11V7.5M10 11l2.5 1.5M8 2.5h4" />
    </>
  ),

  // Pictures
  hero: (
    <>
      <rect x="2" y="3" width="16" height="14" rx="2" />
      <circle cx="14" cy="7" r="1.5" />
      <path d="M4.5 11.5h6M4.5 14h4" />
    </>
  ),
  split: (
    <>
      <rect x="2" y="4" width="16" height="12" rx="2" />
      <path d="M10 4v12M4.2 8h3.6M4.2 10.5h2.6M10 14l2.5-3 2 2 1-1 2.5 2.5" />
    </>
  ),
  bento: (
    <>
      <rect x="2.5" y="2.5" width="8" height="8.5" rx="1.5" />
      <rect x="12" y="2.5" width="5.5" height="3.8" rx="1.2" />
      <rect x="12" y="7.5" width="5.5" height="3.5" rx="1.2" />
      <rect x="2.5" y="12.5" width="15" height="5" rx="1.5" />
    </>
  ),
  image: (
    <>
      <rect x="2.5" y="3.5" width="15" height="13" rx="2" />
      <circle cx="7" cy="8" r="1.5" />
      <path d="M3 15l4.5-4.5 3.5 3.5 2-2 4.5 4.5" />
    </>
  ),
  gallery: (
    <>
      <rect x="2" y="4" width="4.5" height="5" rx="1" />
      <rect x="7.75" y="4" width="4.5" height="5" rx="1" />
      <rect x="13.5" y="4" width="4.5" height="5" rx="1" />
      <rect x="2" y="11" width="4.5" height="5" rx="1" />
      <rect x="7.75" y="11" width="4.5" height="5" rx="1" />
      <rect x="13.5" y="11" width="4.5" height="5" rx="1" />
    </>
  ),
  polaroid: (
    <g transform="rotate(-8 10 10)">
      <rect x="4.5" y="2.5" width="11" height="15" rx="1" />
      <rect x="6.2" y="4.2" width="7.6" height="7.6" rx="0.5" />
    </g>
  ),
  filmstrip: (
    <>
      <rect x="2" y="4" width="16" height="12" rx="1.5" />
      <path d="M2 7.5h16M2 12.5h16M8 7.5v5M12 7.5v5" />
      {dot(5, 5.8, 0.6)}
      {dot(10, 5.8, 0.6)}
      {dot(15, 5.8, 0.6)}
      {dot(5, 14.2, 0.6)}
      {dot(10, 14.2, 0.6)}
      {dot(15, 14.2, 0.6)}
    </>
  ),
  video: (
    <>
      <rect x="2.5" y="4" width="15" height="12" rx="2" />
      <path d="M8.5 7.5v5l4.2-2.5z" />
    </>
  ),
  logos: (
    <>
      <circle cx="4.3" cy="10" r="2.8" />
      <path d="M7.4 12.8L10.2 7.2l2.8 5.6z" />
      <rect x="14" y="7.2" width="4.4" height="5.6" rx="1" />
    </>
  ),
  side: (
    <>
      <rect x="2" y="5" width="8" height="10" rx="1.5" />
      <path d="M4 12.5l2-2 2 2M12.5 7h5.5M12.5 10h5.5M12.5 13h3.5" />
    </>
  ),
  beforeafter: (
    <>
      <rect x="2.5" y="4" width="15" height="12" rx="2" />
      <path d="M10 2v16M6.5 8.2L4.7 10l1.8 1.8M13.5 8.2l1.8 1.8-1.8 1.8" />
    </>
  ),
  device: (
    <>
      <rect x="4.5" y="4.5" width="11" height="8.5" rx="1.2" />
      <path d="M2 15.5h16" />
    </>
  ),

  // People
  profile: (
    <>
      <circle cx="10" cy="7" r="3.2" />
      <path d="M4 17a6 6 0 0 1 12 0" />
    </>
  ),
  testimonial: <path d="M10 2.8l2.2 4.5 5 .7-3.6 3.5.9 4.9L10 14.1l-4.5 2.3.9-4.9L2.8 8l5-.7z" />,
  post: (
    <>
      <rect x="2.5" y="2.5" width="15" height="15" rx="2" />
      <circle cx="6.3" cy="6.5" r="1.6" />
      <path d="M9.3 6.5h5M5 10.5h10M5 13.5h7" />
    </>
  ),
  chat: (
    <>
      <path d="M3.5 3.5h9a1.5 1.5 0 0 1 1.5 1.5v4a1.5 1.5 0 0 1-1.5 1.5H7l-3 2.5v-2.5h-.5A1.5 1.5 0 0 1 2 9V5a1.5 1.5 0 0 1 1.5-1.5z" />
      <path d="M16.5 9.5a1.5 1.5 0 0 1 1.5 1.5v3a1.5 1.5 0 0 1-1.5 1.5H16v2l-2.5-2h-4" />
    </>
  ),
  endcard: (
    <>
      <path d="M6 4.5h8" />
      <rect x="4" y="8" width="12" height="4.6" rx="2.3" />
      <path d="M8 16h4" />
    </>
  ),
};

/** What a key outside the catalogue shows. */
const unknownShape = <rect x="3.5" y="3.5" width="13" height="13" rx="3" />;

export function TemplateIcon({ template, size = 20 }: { template: string; size?: number }) {
  const shape = Object.hasOwn(templateIconShapes, template) ? templateIconShapes[template] : unknownShape;
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 20 20"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.5}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
      data-template={template}
    >
      {shape}
    </svg>
  );
}
