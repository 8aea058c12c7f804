export interface LogoMarkProps {
  size?: number;
  /** Prefix of the gradient ids; marks that share a page need different ones. */
  id?: string;
}

/** The program's mark: a glossy orange ball, drawn on a 64-unit canvas. */
export function LogoMark({ size = 32, id = "logo" }: LogoMarkProps) {
  const body = `${id}-body`;
  const glow = `${id}-glow`;
  const gloss = `${id}-gloss`;
  const clip = `${id}-clip`;
  return (
    <svg width={size} height={size} viewBox="0 0 64 64" aria-hidden="true" focusable="false">
      <defs>
        <radialGradient id={body} cx="0.36" cy="0.3" r="0.78">
          <stop offset="0" stopColor="#ffa66e" />
          <stop offset="0.55" stopColor="#e2582a" />
          <stop offset="1" stopColor="#bd3f14" />
        </radialGradient>
        <radialGradient id={glow} cx="0.5" cy="1" r="0.6">
          <stop offset="0" stopColor="#ffb27a" stopOpacity="0.75" />
          <stop offset="1" stopColor="#ffb27a" stopOpacity="0" />
        </radialGradient>
        <linearGradient id={gloss} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#ffffff" stopOpacity="0.7" />
          <stop offset="1" stopColor="#ffffff" stopOpacity="0" />
        </linearGradient>
        <clipPath id={clip}>
          <circle cx="32" cy="32" r="28" />
        </clipPath>
      </defs>
      <circle cx="32" cy="32" r="28" fill={`url(#${body})`} />
      <g clipPath={`url(#${clip})`}>
        <ellipse cx="32" cy="58" rx="26" ry="16" fill={`url(#${glow})`} />
        <ellipse cx="32" cy="19" rx="20" ry="13" fill={`url(#${gloss})`} />
      </g>
      <circle cx="32" cy="32" r="27.5" fill="none" stroke="#ffffff" strokeOpacity="0.45" strokeWidth="1" />
    </svg>
  );
}
