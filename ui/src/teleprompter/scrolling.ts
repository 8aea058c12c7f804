// One animation frame of scrolling: the new position, the progress and whether the end is reached.

export interface ScrollStep {
  position: number;
  progress: number;
  atEnd: boolean;
}

export function scrollStep(
  position: number,
  speedPxPerS: number,
  elapsedS: number,
  contentHeight: number,
  visibleHeight: number,
): ScrollStep {
  const end = Math.max(1, contentHeight - visibleHeight);
  const next = Math.min(end, position + speedPxPerS * Math.max(0, elapsedS));
  return { position: next, progress: Math.min(1, next / end), atEnd: next >= end - 0.5 };
}
