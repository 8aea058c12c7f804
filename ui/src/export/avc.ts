// H.264 from the encoder as Annex B (start codes, parameter sets in-band) turned into what MP4
// holds: length-prefixed samples and an avcC record built from the stream's own SPS and PPS. The
// older engine's "avc" output carries a record whose header disagrees with its SPS, and a file
// built on it does not decode; the stream's own parameter sets are always right. They also stay
// in the samples: that engine's encoder gives each key frame a new PPS id, which a record
// written at the first key frame cannot know.

const NAL_SPS = 7;
const NAL_PPS = 8;
const NAL_AUD = 9;

/** The NAL units of an Annex B access unit, without their start codes. */
export function annexBUnits(data: Uint8Array): Uint8Array[] {
  const units: Uint8Array[] = [];
  let start = -1;
  let i = 0;
  while (i + 2 < data.length) {
    if (data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 1) {
      if (start >= 0) {
        // A four-byte start code leaves a zero at the end of the unit before it.
        let end = i;
        while (end > start && data[end - 1] === 0) end--;
        units.push(data.subarray(start, end));
      }
      i += 3;
      start = i;
    } else i++;
  }
  if (start >= 0 && start < data.length) units.push(data.subarray(start));
  return units.filter((u) => u.length > 0);
}

export interface AvcSample {
  /** The access unit as 4-byte-length-prefixed NAL units, delimiters left out. */
  data: Uint8Array;
  sps: Uint8Array[];
  pps: Uint8Array[];
}

export function annexBToAvc(data: Uint8Array): AvcSample {
  const sps: Uint8Array[] = [];
  const pps: Uint8Array[] = [];
  const kept: Uint8Array[] = [];
  for (const unit of annexBUnits(data)) {
    const type = unit[0] & 0x1f;
    if (type === NAL_AUD) continue;
    if (type === NAL_SPS) sps.push(unit);
    if (type === NAL_PPS) pps.push(unit);
    kept.push(unit);
  }
  const out = new Uint8Array(kept.reduce((n, u) => n + 4 + u.length, 0));
  const view = new DataView(out.buffer);
  let at = 0;
  for (const unit of kept) {
    view.setUint32(at, unit.length);
    out.set(unit, at + 4);
    at += 4 + unit.length;
  }
  return { data: out, sps, pps };
}

/** The AVCDecoderConfigurationRecord (ISO/IEC 14496-15) for these parameter sets, 4-byte lengths. */
export function avcDecoderConfig(sps: readonly Uint8Array[], pps: readonly Uint8Array[]): Uint8Array {
  if (sps.length === 0 || pps.length === 0 || sps[0].length < 4) {
    throw new Error("the video encoder gave no SPS and PPS with its first key frame");
  }
  const size = 7 + sps.reduce((n, s) => n + 2 + s.length, 0) + pps.reduce((n, p) => n + 2 + p.length, 0);
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  out.set([1, sps[0][1], sps[0][2], sps[0][3], 0xfc | 3, 0xe0 | sps.length]);
  let at = 6;
  for (const s of sps) {
    view.setUint16(at, s.length);
    out.set(s, at + 2);
    at += 2 + s.length;
  }
  out[at++] = pps.length;
  for (const p of pps) {
    view.setUint16(at, p.length);
    out.set(p, at + 2);
    at += 2 + p.length;
  }
  return out;
}
