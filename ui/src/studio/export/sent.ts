// The studio's export inputs as they cross to the export engine: plain data that survives the
// program's JSON both ways. The engine draws from exactly these; it loads only the files they
// name (the recording, the webcam take, the sound, the pictures and the sections' media).
import type { AudioLayer } from "../../media/audio";
import type { EditEntry } from "../../model/editList";
import type { ComposeInput, PointerTrack } from "../../render/types";

/** The drawing track with its columns as lists. */
export interface SentTrack {
  t: number[];
  x: number[];
  y: number[];
  buttons: number[];
  clicks: PointerTrack["clicks"];
  keys: PointerTrack["keys"];
}

/** A sound layer as set in the studio: the engine decodes its file and cleans it up the same way. */
export type SentLayer = Pick<AudioLayer, "kind" | "url" | "startVideoSec" | "enabled" | "volume" | "gate" | "normalize">;

export interface SentInputs {
  /** The compose input without its track, which is `track`. */
  compose: Omit<ComposeInput, "track">;
  track: SentTrack;
  pictureSize: { w: number; h: number };
  sourceOffset: { x: number; y: number };
  aspect: number;
  entries: readonly EditEntry[];
  sourceUrl: string;
  layers: readonly SentLayer[];
  webcamTake: { startVideoSec: number } | null;
  webcamUrl: string;
  mediaUrls: Readonly<Record<string, string>>;
}

export function sendTrack(track: PointerTrack): SentTrack {
  return {
    t: Array.from(track.t),
    x: Array.from(track.x),
    y: Array.from(track.y),
    buttons: Array.from(track.buttons),
    clicks: track.clicks,
    keys: track.keys,
  };
}

export function receiveTrack(sent: SentTrack): PointerTrack {
  return {
    t: Float64Array.from(sent.t),
    x: Float64Array.from(sent.x),
    y: Float64Array.from(sent.y),
    buttons: Uint8Array.from(sent.buttons),
    clicks: sent.clicks,
    keys: sent.keys,
  };
}

/** The studio's side of the same values (its layers carry their buffers too, which are not sent). */
export type StudioInputs = Omit<SentInputs, "compose" | "track"> & { compose: ComposeInput; track: PointerTrack };

/** What the engine is sent of the studio's inputs. */
export function sendInputs(inputs: StudioInputs): SentInputs {
  const { track: _drawn, ...compose } = inputs.compose;
  return {
    compose,
    track: sendTrack(inputs.track),
    pictureSize: inputs.pictureSize,
    sourceOffset: inputs.sourceOffset,
    aspect: inputs.aspect,
    entries: inputs.entries,
    sourceUrl: inputs.sourceUrl,
    layers: inputs.layers.map(({ kind, url, startVideoSec, enabled, volume, gate, normalize }) => ({
      kind,
      url,
      startVideoSec,
      enabled,
      volume,
      gate,
      normalize,
    })),
    webcamTake: inputs.webcamTake && { startVideoSec: inputs.webcamTake.startVideoSec },
    webcamUrl: inputs.webcamUrl,
    mediaUrls: inputs.mediaUrls,
  };
}
