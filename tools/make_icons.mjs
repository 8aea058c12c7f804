// Draws the program icon (an orange glossy ball on transparent) and writes the icon files:
//   node tools/make_icons.mjs icons/
import { deflateSync } from "node:zlib";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

function ball(size) {
  const rgba = Buffer.alloc(size * size * 4);
  const samples = 4; // supersampling per axis, for a smooth rim
  const radius = size * 0.46;
  const cx = size / 2;
  const cy = size / 2;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const px = x + (sx + 0.5) / samples - cx;
          const py = y + (sy + 0.5) / samples - cy;
          const d = Math.hypot(px, py) / radius;
          if (d > 1) continue;
          // Body: light from the upper left, darker towards the rim.
          const lx = (px + radius * 0.35) / radius;
          const ly = (py + radius * 0.4) / radius;
          const shade = Math.max(0, 1 - 0.55 * Math.hypot(lx, ly));
          let cr = 200 + 55 * shade, cg = 70 + 95 * shade, cb = 10 + 30 * shade;
          // Gloss: a soft white highlight near the top.
          const hx = (px + radius * 0.25) / (radius * 0.45);
          const hy = (py + radius * 0.45) / (radius * 0.3);
          const gloss = Math.max(0, 1 - Math.hypot(hx, hy)) ** 1.5 * 0.85;
          cr += (255 - cr) * gloss; cg += (255 - cg) * gloss; cb += (255 - cb) * gloss;
          r += cr; g += cg; b += cb; a += 1;
        }
      }
      const n = samples * samples;
      const i = (y * size + x) * 4;
      if (a > 0) {
        rgba[i] = Math.round(r / a); rgba[i + 1] = Math.round(g / a); rgba[i + 2] = Math.round(b / a);
      }
      rgba[i + 3] = Math.round((a / n) * 255);
    }
  }
  return rgba;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "latin1");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
// 8-bit RGBA, not interlaced, one image data chunk.
function png(size, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; header[9] = 6; header[10] = 0; header[11] = 0; header[12] = 0;
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) rgba.copy(raw, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const dir = process.argv[2] ?? "icons";
writeFileSync(join(dir, "icon.png"), png(128, ball(128)));
writeFileSync(join(dir, "32x32.png"), png(32, ball(32)));
writeFileSync(join(dir, "128x128.png"), png(128, ball(128)));
writeFileSync(join(dir, "128x128@2x.png"), png(256, ball(256)));
writeFileSync(join(dir, "icon-32.rgba"), ball(32));
