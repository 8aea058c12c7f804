// The 3D camera: each move's pose over time, all moves combined into one state, and the card
// drawn as a perspective plane from affine tiles (2D canvas operations only).
import { easeSpring } from "../../base/easing";
import { clamp01, smoothstep } from "../../base/math";
import { identityPose, type Camera3DBlock, type Pose3D } from "../../model/elements/camera3d";
import type { RenderEnv } from "../env";
import { blurFilter } from "../filterLayer";
import type { Ctx2D } from "../types";

export type Camera3DEase = Camera3DBlock["ease"];

export const camera3DEasings: Readonly<Record<Camera3DEase, (x: number) => number>> = {
  linear: clamp01,
  snappy: (x) => 1 - (1 - clamp01(x)) ** 4,
  spring: easeSpring,
  smooth: smoothstep,
  cinematic: (x) => {
    const c = clamp01(x);
    return c < 0.5 ? 4 * c * c * c : 1 - (2 - 2 * c) ** 3 / 2;
  },
};

/** The named easing at x; any name outside the table eases as "cinematic". */
export function camera3DEase(name: unknown, x: number): number {
  const ease = Object.hasOwn(camera3DEasings, name as string) ? camera3DEasings[name as Camera3DEase] : null;
  return (ease ?? camera3DEasings.cinematic)(x);
}

/** All moves in force at one instant. */
export interface Camera3DState {
  pose: Pose3D;
  edgeBlur: number;
  full: number;
  shadow: number;
  lighting: number;
  reflection: number;
}

const POSE_FIELDS = ["rx", "ry", "rz", "x", "y", "scale"] as const;
const MIN_LIFT_S = 0.05;
// Overlapping moves add their dollies; below this the plane would vanish or turn inside out.
const MIN_SCALE = 0.05;

/** One block's pose at t: eased from its start pose to its end pose, with the sway on top. */
export function camera3DPoseAt(block: Camera3DBlock, t: number): Pose3D {
  const p = camera3DEase(block.ease, (t - block.start) / Math.max(0.001, block.end - block.start));
  const pose = { ...identityPose };
  for (const f of POSE_FIELDS) pose[f] = block.from[f] + (block.to[f] - block.from[f]) * p;
  const c = Math.max(0, block.float);
  if (c > 0.001) {
    const h = (t - block.start) * Math.max(0.1, block.floatSpeed);
    pose.rx += Math.sin(1.1 * h) * 3.2 * c;
    pose.ry += Math.cos(0.83 * h) * 4 * c;
    pose.rz += Math.sin(0.61 * h + 1) * 0.9 * c;
    pose.y += Math.sin(0.9 * h + 0.5) * 0.014 * c;
    pose.x += Math.cos(0.7 * h) * 0.008 * c;
  }
  return pose;
}

/**
 * The blocks in force at t combined: each lifts off over its `inDur` and lands over its `outDur`;
 * angles, slides and dollies add, the looks take the strongest block. Null when none is in force.
 */
export function camera3DAt(blocks: readonly Camera3DBlock[], t: number): Camera3DState | null {
  const pose = { ...identityPose };
  const state: Camera3DState = { pose, edgeBlur: 0, full: 0, shadow: 0, lighting: 0, reflection: 0 };
  let any = false;
  for (const b of blocks) {
    const half = Math.max(MIN_LIFT_S, (b.end - b.start) / 2);
    const lift = Math.min(Math.max(MIN_LIFT_S, b.inDur), half);
    const land = Math.min(Math.max(MIN_LIFT_S, b.outDur), half);
    if (!(t > b.start && t < b.end)) continue;
    const k = smoothstep(Math.min(clamp01((t - b.start) / lift), clamp01((b.end - t) / land)));
    if (!(k > 0)) continue;
    any = true;
    const p = camera3DPoseAt(b, Math.min(b.end, Math.max(b.start, t)));
    pose.rx += k * p.rx;
    pose.ry += k * p.ry;
    pose.rz += k * p.rz;
    pose.x += k * p.x;
    pose.y += k * p.y;
    pose.scale += k * (p.scale - 1);
    state.edgeBlur = Math.max(state.edgeBlur, k * b.edgeBlur);
    state.shadow = Math.max(state.shadow, k * b.shadow);
    state.lighting = Math.max(state.lighting, k * b.lighting);
    state.reflection = Math.max(state.reflection, k * b.reflection);
    if (b.fullFrame) state.full = Math.max(state.full, k);
  }
  if (!any) return null;
  pose.scale = Math.max(MIN_SCALE, pose.scale);
  return state;
}

const GRID_FINE = 36;
const GRID_BOTH = 18;
const ANGLE_EPS_DEG = 0.4;
const SEAM_OVERLAP_PX = 0.9;
const DEG = Math.PI / 180;

interface Projection {
  x: number;
  y: number;
  /** Positive is farther away. */
  z: number;
}

/** The projection of plane points (measured from the card's centre) onto the canvas. */
function projector(pose: Pose3D, w: number, h: number, W: number, H: number): (x: number, y: number) => Projection {
  const cx = W / 2 + pose.x * w;
  const cy = H / 2 + pose.y * h;
  const f = Math.max(w, h) * 1.35;
  const [sx, cxr] = [Math.sin(pose.rx * DEG), Math.cos(pose.rx * DEG)];
  const [sy, cyr] = [Math.sin(pose.ry * DEG), Math.cos(pose.ry * DEG)];
  const [sz, czr] = [Math.sin(pose.rz * DEG), Math.cos(pose.rz * DEG)];
  return (x, y) => {
    const x1 = x * czr - y * sz;
    const y1 = x * sz + y * czr;
    const X = x1 * cyr;
    const z1 = x1 * sy;
    const Y = y1 * cxr - z1 * sx;
    const Z = y1 * sx + z1 * cxr;
    const q = (f / (f + Z)) * pose.scale;
    return { x: cx + X * q, y: cy + Y * q, z: Z };
  };
}

/** Columns and rows of affine tiles: one along an axis the plane does not bend about. */
export function planeGrid(pose: Pose3D): { columns: number; rows: number } {
  const turned = Math.abs(pose.ry) > ANGLE_EPS_DEG || Math.abs(pose.rz) > ANGLE_EPS_DEG;
  const tilted = Math.abs(pose.rx) > ANGLE_EPS_DEG || Math.abs(pose.rz) > ANGLE_EPS_DEG;
  return {
    columns: !turned ? 1 : tilted ? GRID_BOTH : GRID_FINE,
    rows: !tilted ? 1 : turned ? GRID_BOTH : GRID_FINE,
  };
}

const fixed3 = (v: number) => v.toFixed(3);

const SHADOW = "camera3d.shadow";
/** Above this Gaussian radius the shadow is blurred on a reduced canvas, keeping the radius there at this. */
const SHADOW_FULL_RES_SIGMA = 6;
const SHADOW_MIN_SCALE = 1 / 16;

/**
 * The plane's shadow: the quad (in ctx's coordinates) filled with `color` and blurred by `sigma`
 * canvas pixels. The canvas's own filter blurs a layer as big as the clip at full resolution (a
 * 1080p frame: 30 ms); a wide blur loses nothing on a reduced canvas bounded by the quad and
 * three radii, which is then laid on at the identity. Without a work canvas, the filter itself.
 */
function drawShadow(ctx: Ctx2D, quad: readonly { x: number; y: number }[], sigma: number, color: string, env?: RenderEnv): void {
  const m = ctx.getTransform();
  const pts = quad.map((p) => ({ x: m.a * p.x + m.c * p.y + m.e, y: m.b * p.x + m.d * p.y + m.f }));
  const { width, height } = ctx.canvas;
  // What lies just off the canvas still blurs into it.
  const grow = Math.ceil(3 * sigma + 2);
  const xs = pts.map((p) => p.x);
  const ys = pts.map((p) => p.y);
  const x0 = Math.max(-grow, Math.floor(Math.min(...xs) - grow));
  const y0 = Math.max(-grow, Math.floor(Math.min(...ys) - grow));
  const x1 = Math.min(width + grow, Math.ceil(Math.max(...xs) + grow));
  const y1 = Math.min(height + grow, Math.ceil(Math.max(...ys) + grow));
  if (!(x1 > x0 && y1 > y0)) return;
  const q = Math.max(SHADOW_MIN_SCALE, Math.min(1, SHADOW_FULL_RES_SIGMA / sigma));
  const [sw, sh] = [Math.max(1, Math.ceil((x1 - x0) * q)), Math.max(1, Math.ceil((y1 - y0) * q))];
  const work = env?.scratch(SHADOW, sw, sh);
  const path = (c: Ctx2D, points: readonly { x: number; y: number }[]) => {
    c.beginPath();
    points.forEach((p, i) => (i === 0 ? c.moveTo(p.x, p.y) : c.lineTo(p.x, p.y)));
    c.closePath();
  };
  if (!work) {
    ctx.save();
    ctx.filter = blurFilter(sigma);
    ctx.fillStyle = color;
    path(ctx, quad);
    ctx.fill();
    ctx.restore();
    return;
  }
  const g = work.ctx;
  g.save();
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.globalAlpha = 1;
  g.globalCompositeOperation = "source-over";
  g.filter = "none";
  // A work canvas only grows: what an earlier, larger shadow left beside this one's corner would
  // be filtered in along its edges when it is scaled up.
  g.clearRect(0, 0, sw + 2, sh + 2);
  // The filter's own layer is as big as the clip: keep it to the part in use.
  g.beginPath();
  g.rect(0, 0, sw, sh);
  g.clip();
  g.filter = blurFilter(sigma * q);
  g.fillStyle = color;
  path(
    g,
    pts.map((p) => ({ x: (p.x - x0) * q, y: (p.y - y0) * q })),
  );
  g.fill();
  g.restore();
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.filter = "none";
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "low";
  ctx.drawImage(work.canvas, 0, 0, sw, sh, x0, y0, sw / q, sh / q);
  ctx.restore();
}

/**
 * Draws the surface's top-left w × h area as the plane of the combined pose, centred on the W × H
 * canvas: its shadow (none on the "none" background), its reflection, then the plane. The tiles are
 * placed in the coordinates the context had on entry, so a camera shake moves the plane too.
 */
export function drawCameraPlane(
  ctx: Ctx2D,
  surface: CanvasImageSource,
  w: number,
  h: number,
  state: Camera3DState,
  W: number,
  H: number,
  background: string,
  env?: RenderEnv,
): void {
  if (!(w > 0 && h > 0)) return;
  const pose = state.pose;
  const project = projector(pose, w, h, W, H);
  const f = Math.max(w, h) * 1.35;
  const unit = Math.min(W, H) / 1080;
  ctx.save();

  const k = background === "none" ? 0 : state.shadow;
  if (k > 0.01) {
    const drop = 24 * k * unit;
    const corners = [project(-w / 2, -h / 2), project(w / 2, -h / 2), project(w / 2, h / 2), project(-w / 2, h / 2)];
    drawShadow(
      ctx,
      corners.map((p) => ({ x: p.x, y: p.y + drop })),
      48 * k * unit,
      `rgba(0,0,0,${fixed3(0.45 * k)})`,
      env,
    );
  }

  const { columns, rows } = planeGrid(pose);
  const tw = w / columns;
  const th = h / rows;
  const base = ctx.getTransform();
  const lighting = state.lighting;

  const drawRows = (from: number, to: number, mirrored: boolean, alphaOf: (row: number) => number) => {
    for (let r = from; r <= to; r++) {
      const alpha = alphaOf(r);
      if (!(alpha >= 0.003)) continue;
      const o = alpha >= 0.999 ? SEAM_OVERLAP_PX : 0;
      const y0 = -h / 2 + r * th;
      const top = mirrored ? h / 2 + (h / 2 - y0) : y0;
      const down = mirrored ? -th : th;
      const sh = Math.min(th + o, h - r * th);
      ctx.globalAlpha = alpha;
      for (let c = 0; c < columns; c++) {
        const x0 = -w / 2 + c * tw;
        const P = project(x0, top);
        const Q = project(x0 + tw, top);
        const R = project(x0, top + down);
        // The tile's own map (plane tile units to canvas), after the transform the caller set.
        const ta = (Q.x - P.x) / tw;
        const tb = (Q.y - P.y) / tw;
        const tc = (R.x - P.x) / th;
        const td = (R.y - P.y) / th;
        ctx.setTransform(
          base.a * ta + base.c * tb,
          base.b * ta + base.d * tb,
          base.a * tc + base.c * td,
          base.b * tc + base.d * td,
          base.a * P.x + base.c * P.y + base.e,
          base.b * P.x + base.d * P.y + base.f,
        );
        const sw = Math.min(tw + o, w - c * tw);
        ctx.drawImage(surface, c * tw, r * th, sw, sh, 0, 0, sw, sh);
        if (lighting > 0.01) {
          const dark = Math.min(0.75, Math.max(0, P.z / (0.55 * f)) * lighting * 1.4);
          if (dark > 0.01) {
            ctx.fillStyle = `rgba(0,0,0,${fixed3(dark)})`;
            ctx.fillRect(0, 0, sw, sh);
          }
        }
      }
    }
    ctx.setTransform(base);
  };

  const reflection = state.reflection;
  if (reflection > 0.01) {
    if (rows === 1) drawRows(0, 0, true, () => 0.2 * reflection);
    else {
      const n = Math.max(2, Math.round(rows * 0.45));
      drawRows(rows - n, rows - 1, true, (r) => (reflection * 0.4 * (r - (rows - n))) / n);
    }
  }
  drawRows(0, rows - 1, false, () => 1);
  ctx.restore();
}
