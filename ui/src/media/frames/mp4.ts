// The recording's movie header through mp4box.js: probed from as few bytes as the parser needs.
import { createFile, DataStream, Endianness, MP4BoxBuffer, type ISOFile, type Movie, type Track } from "mp4box";
import { checkBody, checkMp4Head, fetchFrom, sizeFrom } from "./fetching";
import type { DecodePlatform } from "./types";

const PROBE_PASSES = 4;

export type TrackBox = ReturnType<ISOFile["getTrackById"]>;

export interface Probed {
  file: ISOFile;
  info: Movie;
  /** The file's size in bytes, 0 while unknown. */
  sizeBytes: number;
}

/** A chunk of the body as its own buffer, tagged with the file position it starts at. */
export function appendAt(file: ISOFile, bytes: Uint8Array, position: number): number {
  const copy = bytes.slice();
  return file.appendBuffer(MP4BoxBuffer.fromArrayBuffer(copy.buffer, position));
}

/**
 * Reads from the start until the parser has the movie header. A pass stops as soon as the header
 * (or an error) arrives, or when the parser asks for a later position (a header after the media
 * data), where the next pass begins.
 */
export async function probeMp4(platform: DecodePlatform, url: string): Promise<Probed> {
  const file = createFile(true);
  let info: Movie | null = null;
  let failure: string | null = null;
  file.onReady = (movie) => {
    info = movie;
  };
  file.onError = (_module, message) => {
    failure ??= message;
  };
  let sizeBytes = 0;
  let position = 0;
  for (let pass = 0; pass < PROBE_PASSES && !info && failure === null; pass++) {
    const response = await fetchFrom(platform, url, position);
    const body = checkBody(url, position, response);
    sizeBytes = sizeFrom(response) || sizeBytes;
    const reader = body.getReader();
    let wanted = position;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) {
          if (!info) file.flush();
          break;
        }
        wanted = appendAt(file, value, position) ?? position;
        position += value.byteLength;
        if (info || failure !== null || wanted > position) break;
      }
    } finally {
      void reader.cancel().catch(() => {});
    }
    if (info || failure !== null) break;
    if (!(wanted > position)) break;
    position = wanted;
  }
  if (failure !== null) throw new Error(`mp4box: ${failure}`);
  if (!info) throw new Error("no movie header found");
  return { file, info, sizeBytes };
}

const DESCRIPTION_BOXES = ["avcC", "hvcC", "av1C", "vpcC"] as const;

/** The decoder description: the first sample entry's codec box, big-endian, without its 8-byte header. */
export function codecDescription(trak: TrackBox): Uint8Array | undefined {
  const entries = trak.mdia?.minf?.stbl?.stsd?.entries ?? [];
  for (const entry of entries) {
    for (const name of DESCRIPTION_BOXES) {
      const box = (entry as unknown as Record<string, { write(stream: DataStream): void } | undefined>)[name];
      if (!box) continue;
      const stream = new DataStream(undefined, 0, Endianness.BIG_ENDIAN);
      box.write(stream);
      return new Uint8Array(stream.buffer as ArrayBuffer, 8);
    }
  }
  return undefined;
}

/**
 * Seconds from a sample's composition time to its place on the presentation clock, by the edit
 * list: empty edits delay the start, and the first media edit starts where it says. A file with
 * B-frames composes its first frame a few frames late and its edit list takes that back.
 */
export function presentationShiftSec(track: Pick<Track, "edits" | "timescale" | "movie_timescale">): number {
  let emptySec = 0;
  for (const edit of track.edits ?? []) {
    if (edit.media_time === -1) {
      emptySec += edit.segment_duration / (track.movie_timescale || 1);
      continue;
    }
    return emptySec - edit.media_time / track.timescale;
  }
  return emptySec;
}

/** The first video track of a probed MP4, with the decoder configuration chosen for it. */
export interface OpenedTrack extends Probed {
  track: Movie["videoTracks"][number];
  trak: TrackBox;
  config: VideoDecoderConfig;
}

/**
 * The MP4 at url probed, its first video track and the first configuration the decoder takes (with
 * the hardware preferred first when asked); fails with a plain message.
 */
export async function openVideoTrack(platform: DecodePlatform, url: string, preferHardware: boolean): Promise<OpenedTrack> {
  const Decoder = platform.VideoDecoder;
  if (!Decoder) throw new Error("WebCodecs VideoDecoder is not available");
  await checkMp4Head(platform, url);
  const probed = await probeMp4(platform, url);
  const track = probed.info.videoTracks[0];
  if (!track) throw new Error("no video track");
  const trak = probed.file.getTrackById(track.id);
  const base: VideoDecoderConfig = {
    codec: track.codec,
    codedWidth: track.video?.width ?? track.track_width,
    codedHeight: track.video?.height ?? track.track_height,
    description: codecDescription(trak),
    optimizeForLatency: false,
  };
  const candidates: VideoDecoderConfig[] = preferHardware ? [{ ...base, hardwareAcceleration: "prefer-hardware" }, base] : [base];
  for (const config of candidates) {
    const supported = await Decoder.isConfigSupported(config).then(
      (answer) => answer.supported === true,
      () => false,
    );
    if (supported) return { ...probed, track, trak, config };
  }
  throw new Error(`codec ${track.codec} is not decodable here`);
}
