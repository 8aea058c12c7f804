// An edit the way users make one, on a take of the reference recording's picture: the default
// look, a zoom that follows the pointer (with motion blur) every minute, a privacy blur over the
// e-mail field for the whole take, one section card between two clips and one clip at 2x. The
// take is `seconds` long: the reference recording, or a longer take looping its picture and its
// pointer and key file every minute.
import {
  defaultAspectKey,
  defaultCustomAspect,
  projectKind,
  projectVersion,
  type Project,
} from "../../ui/src/model/project";
import { sectionDefaults } from "../../ui/src/model/elements/section";
import { defaultStyle } from "../../ui/src/model/style";
import type { ComposeInput, PointerTrack } from "../../ui/src/render/types";
import {
  REFERENCE_SECONDS,
  fractionOf,
  referenceBoxes,
  referenceComposeInput,
  referenceDrawingTrack,
  referenceTrack,
} from "../../ui/src/testing/reference";

export function userProject(seconds: number): Project {
  const minutes = Math.ceil(seconds / 60);
  const base = defaultStyle();
  return {
    version: projectVersion,
    kind: projectKind,
    zooms: Array.from({ length: minutes }, (_, m) => ({
      id: `zoom-follow-${m}`,
      start: m * 60 + 4,
      end: Math.min(seconds, m * 60 + 16),
      scale: 1.8,
      cx: 0.5,
      cy: 0.5,
      follow: true,
    })).filter((z) => z.end > z.start),
    blurs: [
      {
        id: "blur-email",
        start: 0,
        end: seconds,
        ...fractionOf(referenceBoxes.email),
        strength: 0.8,
        feather: 0.35,
      },
    ],
    cams: [],
    webcamSegs: [],
    pops: [],
    fx: [],
    texts: [],
    inserts: [
      {
        ...sectionDefaults(),
        id: "section-next",
        kind: "title",
        at: 20,
        duration: 3,
        title: "Next up",
        subtitle: "The faster part",
      },
    ],
    clips: [
      { id: "clip-1", start: 0, end: 20, speed: 1 },
      { id: "clip-2", start: 20, end: 30, speed: 2 },
      { id: "clip-3", start: 30, end: seconds, speed: 1 },
    ],
    style: {
      ...base,
      zoomBlur: 0.5,
      webcam: { ...base.webcam, enabled: false },
    },
    aspectKey: defaultAspectKey,
    customAR: defaultCustomAspect(),
    crop: null,
    audio: {},
  };
}

/** The reference track repeated every minute up to `seconds`. */
function loopedTrack(track: PointerTrack, seconds: number): PointerTrack {
  const period = REFERENCE_SECONDS;
  const loops = Math.ceil(seconds / period);
  const n = track.t.length;
  const looped: PointerTrack = {
    t: new Float64Array(n * loops),
    x: new Float64Array(n * loops),
    y: new Float64Array(n * loops),
    buttons: new Uint8Array(n * loops),
    clicks: [],
    keys: [],
  };
  for (let k = 0; k < loops; k++) {
    for (let i = 0; i < n; i++) looped.t[k * n + i] = track.t[i] + k * period;
    looped.x.set(track.x, k * n);
    looped.y.set(track.y, k * n);
    looped.buttons.set(track.buttons, k * n);
  }
  const shift = <T extends { t: number }>(list: readonly T[]) =>
    Array.from({ length: loops }, (_, k) =>
      list.map((e) => ({ ...e, t: e.t + k * period })),
    ).flat();
  return { ...looped, clicks: shift(track.clicks), keys: shift(track.keys) };
}

/** What the user's edit of a take of `seconds` is composed from. */
export function userComposeInput(seconds: number): ComposeInput {
  const project = userProject(seconds);
  const track =
    seconds > REFERENCE_SECONDS
      ? loopedTrack(referenceTrack(), seconds)
      : referenceTrack();
  const input = referenceComposeInput(project);
  return {
    ...input,
    meta: { ...input.meta, durationMs: seconds * 1000 },
    track: referenceDrawingTrack(project, track),
    trimEnd: seconds,
  };
}
