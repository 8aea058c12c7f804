// How the drawers read a look's stored fields: switches, texts and numbers may hold anything a
// file stored, so each is read once here with its fallback.
import { webcamShapeKeys, type WebcamShape } from "../../../model/webcamLooks";
import type { WebcamStyle } from "../../../model/webcamStyle";

export type WebcamMode = "bubble" | "split" | "full";

/** A stored switch as the look means it: any truthy value is on. */
export const isOn = (v: unknown): boolean => Boolean(v);

export const textOr = (v: unknown, d: string): string => (typeof v === "string" && v !== "" ? v : d);

export const numOr = (v: unknown, d: number): number => (typeof v === "number" && Number.isFinite(v) ? v : d);

/** "split" and "full" as stored; anything else is the default bubble. */
export function lookMode(look: Pick<WebcamStyle, "mode">): WebcamMode {
  return look.mode === "split" || look.mode === "full" ? look.mode : "bubble";
}

/** The outline a bubble draws; a shape this version does not know draws as "rounded". */
export function lookShape(look: Pick<WebcamStyle, "shape">): WebcamShape {
  return (webcamShapeKeys as readonly unknown[]).includes(look.shape) ? (look.shape as WebcamShape) : "rounded";
}

/** Shapes whose bottom edge is a point or a curve: an inside tag sits higher in them. */
export const isPointedShape = (shape: WebcamShape): boolean => shape === "circle" || shape === "hex" || shape === "diamond";
