// A tiny GIF writer for decoder tests: each frame is one flat colour of a four-colour palette with
// its own delay. The LZW stream clears its table every two codes so codes stay three bits wide.

export interface GifFrame {
  /** Palette index 0 … 3. */
  colour: number;
  /** Hundredths of a second; 0 writes no delay. */
  delay: number;
}

function lzw(pixels: number[]): number[] {
  const codes: number[] = [];
  for (let i = 0; i < pixels.length; i += 2) codes.push(4, ...pixels.slice(i, i + 2));
  codes.push(5);
  const bytes: number[] = [];
  let [acc, bits] = [0, 0];
  for (const code of codes) {
    acc |= code << bits;
    bits += 3;
    while (bits >= 8) {
      bytes.push(acc & 255);
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) bytes.push(acc & 255);
  return bytes;
}

export function encodeGif(width: number, height: number, palette: [number, number, number][], frames: GifFrame[]): number[] {
  const out: number[] = [..."GIF89a"].map((c) => c.charCodeAt(0));
  const u16 = (n: number) => [n & 255, n >> 8];
  out.push(...u16(width), ...u16(height), 0xf1, 0, 0);
  for (let i = 0; i < 4; i++) out.push(...(palette[i] ?? [0, 0, 0]));
  out.push(0x21, 0xff, 11, ..."NETSCAPE2.0".split("").map((c) => c.charCodeAt(0)), 3, 1, 0, 0, 0);
  for (const frame of frames) {
    out.push(0x21, 0xf9, 4, 0, ...u16(frame.delay), 0, 0);
    out.push(0x2c, 0, 0, 0, 0, ...u16(width), ...u16(height), 0, 2);
    const data = lzw(new Array(width * height).fill(frame.colour));
    for (let i = 0; i < data.length; i += 255) {
      const block = data.slice(i, i + 255);
      out.push(block.length, ...block);
    }
    out.push(0);
  }
  out.push(0x3b);
  return out;
}
