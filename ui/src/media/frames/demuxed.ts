// A WebM (the webcam take, an imported clip) as packets for the decoder: the demuxer reads the
// asset URL over ranged fetches, one request at a time.
import { EncodedPacketSink, Input, MATROSKA, UrlSource, WEBM, type EncodedPacket, type InputVideoTrack } from "mediabunny";
import { DecodedFrameSource, type PacketRun, type PacketSource } from "./decoded";
import { errorText, pagePlatform, type DecodePlatform } from "./types";

class WebmPackets implements PacketSource {
  private runs = new Set<AsyncGenerator<EncodedPacket, void>>();

  constructor(
    private readonly input: Input,
    private readonly sink: EncodedPacketSink,
    readonly width: number,
    readonly height: number,
    readonly duration: number,
    readonly frameDur: number,
    readonly config: VideoDecoderConfig,
  ) {}

  async from(t: number): Promise<PacketRun> {
    const key = (await this.sink.getKeyPacket(t, { verifyKeyPackets: true })) ?? (await this.sink.getFirstPacket());
    if (!key) return { next: async () => null, stop: () => {} };
    const packets = this.sink.packets(key);
    this.runs.add(packets);
    let stopped = false;
    return {
      next: async () => {
        if (stopped) return null;
        const next = await packets.next();
        return next.done || stopped ? null : next.value.toEncodedVideoChunk();
      },
      stop: () => {
        stopped = true;
        this.runs.delete(packets);
        void packets.return();
      },
    };
  }

  close(): void {
    for (const packets of this.runs) void packets.return();
    this.runs.clear();
    this.input.dispose();
  }
}

/** The WebM at url opened, with a decoder ready for its first video track; fails with a plain message. */
export async function openWebm(url: string, platform: DecodePlatform = pagePlatform()): Promise<DecodedFrameSource> {
  const Decoder = platform.VideoDecoder;
  if (!Decoder) throw new Error("WebCodecs VideoDecoder is not available");
  const input = new Input({
    formats: [WEBM, MATROSKA],
    // A failed read fails the source (the export then seeks) rather than being retried. One
    // request at a time: the engine gives a host six connections, and the recording's reader and
    // the studio's media elements hold some of them open.
    source: new UrlSource(url, {
      fetchFn: platform.fetch,
      requestInit: { cache: "no-store" },
      getRetryDelay: () => null,
      parallelism: 1,
      maxCacheSize: 16 * 1024 * 1024,
    }),
  });
  try {
    const track: InputVideoTrack | null = await input.getPrimaryVideoTrack().catch((error: unknown) => {
      throw new Error(/unsupported|unrecognized/i.test(errorText(error)) ? "not a WebM file" : errorText(error));
    });
    if (!track) throw new Error("no video track");
    const config = await track.getDecoderConfig();
    if (!config) throw new Error(`codec ${track.codec ?? "unknown"} is not decodable here`);
    const supported = await Decoder.isConfigSupported(config).then(
      (answer) => answer.supported === true,
      () => false,
    );
    if (!supported) throw new Error(`codec ${config.codec} is not decodable here`);
    const rate = await track.computePacketStats(30).then(
      (stats) => stats.averagePacketRate,
      () => 30,
    );
    // A take written live states no length; then the last packet tells it.
    const duration = (await input.getDurationFromMetadata([track]).catch(() => null)) ?? (await track.computeDuration());
    const packets = new WebmPackets(
      input,
      new EncodedPacketSink(track),
      track.displayWidth,
      track.displayHeight,
      duration,
      rate > 0 ? 1 / rate : 1 / 30,
      { ...config, optimizeForLatency: false },
    );
    return new DecodedFrameSource(packets, platform);
  } catch (error) {
    input.dispose();
    throw error;
  }
}
