import { useEffect, useRef } from "react";
import type { TimelineLane } from "./types";

const W = 800;
const H = 36;

/** A lane's peaks as bars on a fixed 800 × 36 canvas that CSS stretches over the lane. */
export function WaveformLane({ lane }: { lane: Pick<TimelineLane, "peaks" | "enabled" | "color"> }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const { peaks, enabled, color } = lane;

  useEffect(() => {
    const ctx = canvas.current?.getContext("2d");
    if (!ctx) return;
    ctx.clearRect(0, 0, W, H);
    ctx.fillStyle = enabled ? color : "rgba(255,255,255,0.12)";
    const c = peaks.length;
    const width = Math.max(1, W / c - 0.5);
    for (let i = 0; i < c; i++) {
      const h = Math.max(1.5, peaks[i] * H * 0.92);
      ctx.fillRect((i / c) * W, (H - h) / 2, width, h);
    }
  }, [peaks, enabled, color]);

  return <canvas ref={canvas} className="lane-wave" width={W} height={H} />;
}
