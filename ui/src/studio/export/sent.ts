// The studio's export inputs as they cross to the export engine: plain data that survives the
// program's JSON both ways. The engine draws from exactly these; it loads only the files they
// name (the recording, the webcam take, the sound, the pictures and the sections' media).
import type { AudioLayer } from "../../media/audio";
import type { EditEntry } from "../../model/editList";
import type { ComposeInput, PointerTrack } from "../../render/types";

/** The drawing track with each column as the base64 of its bytes. */
export interface SentTrack {
  t: string;
  x: string;
  y: string;
  buttons: string;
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

// A column's bytes as text: exact, and a third the size of its numbers written out (a long take's
// smoothed track holds up to a million samples, and the program's messages stop at 64 MiB).
function columnText(column: Float64Array | Uint8Array): string {
  const bytes = new Uint8Array(column.buffer, column.byteOffset, column.byteLength);
  // In pieces small enough to go as arguments; a spread of larger ones is ten times slower.
  const pieces: string[] = [];
  for (let i = 0; i < bytes.length; i += 8192) {
    pieces.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 8192) as unknown as number[]));
  }
  return btoa(pieces.join(""));
}

function columnBytes(text: string): ArrayBuffer {
  const chars = atob(text);
  const bytes = new Uint8Array(chars.length);
  for (let i = 0; i < chars.length; i++) bytes[i] = chars.charCodeAt(i);
  return bytes.buffer;
}

export function sendTrack(track: PointerTrack): SentTrack {
  return {
    t: columnText(track.t),
    x: columnText(track.x),
    y: columnText(track.y),
    buttons: columnText(track.buttons),
    clicks: track.clicks,
    keys: track.keys,
  };
}

export function receiveTrack(sent: SentTrack): PointerTrack {
  return {
    t: new Float64Array(columnBytes(sent.t)),
    x: new Float64Array(columnBytes(sent.x)),
    y: new Float64Array(columnBytes(sent.y)),
    buttons: new Uint8Array(columnBytes(sent.buttons)),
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
