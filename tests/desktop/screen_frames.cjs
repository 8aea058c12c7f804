// What the screen showed, from the lines `pelko_screen_probe watch STEP MS COUNT` printed: each
// line a read's wall-clock time in ms and the screen's pixels on a STEP-pixel grid, row by row.
//   node screen_frames.cjs black FILE STEP SCREEN_WIDTH X Y W H [SINCE_MS]
//     the reads from SINCE_MS on that show black over the rectangle, as JSON
//   node screen_frames.cjs card FILE T0
//     how the launcher's card came up from T0 (the program's start), as JSON
const fs = require("node:fs");

function readWatch(text) {
  return text
    .trim()
    .split("\n")
    .filter((line) => line.length > 0)
    .map((line) => {
      const [at, ...pixels] = line.split(" ");
      return { at: Number(at), pixels };
    });
}

const channels = (hex) => {
  const v = parseInt(hex, 16);
  return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
};

function samePixel(a, b, tolerance = 12) {
  const x = channels(a);
  const y = channels(b);
  return x.every((c, i) => Math.abs(c - y[i]) <= tolerance);
}

// What a see-through surface shows without anyone drawing it. The darkest colours the program
// draws on purpose (the countdown's disc, the dark card) stay above it.
const isBlack = (hex) => channels(hex).every((c) => c <= 10);

// The grid samples that fall inside a rectangle of the screen.
function samplesIn(step, screenWidth, rect) {
  const columns = Math.ceil((screenWidth - Math.floor(step / 2)) / step);
  const inside = [];
  for (let row = 0; ; row++) {
    const y = Math.floor(step / 2) + row * step;
    if (y >= rect.y + rect.height) break;
    if (y < rect.y) continue;
    for (let column = 0; column < columns; column++) {
      const x = Math.floor(step / 2) + column * step;
      if (x >= rect.x && x < rect.x + rect.width)
        inside.push(row * columns + column);
    }
  }
  return inside;
}

// Reads whose samples in the rectangle are black: `mostly` more than half of them, `all` every one
// but a hundredth, `some` a twentieth or more. `worst` is the largest black share seen.
function blackFrames(reads, samples, since = 0) {
  const counted = reads.filter((r) => r.at >= since);
  const shares = counted.map(
    (r) =>
      samples.filter((i) => r.pixels[i] !== undefined && isBlack(r.pixels[i]))
        .length / samples.length,
  );
  const at = (limit) =>
    counted.filter((_, i) => shares[i] >= limit).map((r) => r.at);
  return {
    reads: counted.length,
    some: at(0.05).length,
    mostly: shares.filter((s) => s > 0.5).length,
    all: at(0.99).length,
    worst: Math.round(100 * Math.max(0, ...shares)) / 100,
    firstAt: at(0.05)[0] ?? null,
  };
}

// The card is where the settled picture (the last read) differs from the empty desktop (the first
// read). It is fully painted from the first read that shows all of it, and every read after; the
// first paint is the first read after t0 that differs from the empty desktop anywhere on the card.
function cardFrames(reads, t0) {
  const blank = reads[0].pixels;
  const settled = reads.at(-1).pixels;
  const card = settled.flatMap((p, i) => (samePixel(p, blank[i]) ? [] : [i]));
  if (card.length === 0) return null;
  const shown = (r) =>
    card.filter((i) => samePixel(r.pixels[i], settled[i])).length / card.length;
  const changed = (r) => card.some((i) => !samePixel(r.pixels[i], blank[i]));
  const after = reads.filter((r) => r.at >= t0);
  const first = after.find(changed);
  let full = reads.length - 1;
  while (full > 0 && shown(reads[full - 1]) >= 0.99) full--;
  const partial = after.filter((r) => changed(r) && shown(r) < 0.99);
  return {
    firstPaint: first.at - t0,
    firstShare: Math.round(100 * shown(first)) / 100,
    full: reads[full].at - t0,
    // Reads between the first paint and the full one that showed only part of the card.
    partial: partial.length,
    leastShare: Math.round(100 * Math.min(1, ...partial.map(shown))) / 100,
    black: blackFrames(after, card),
  };
}

module.exports = {
  readWatch,
  samePixel,
  isBlack,
  samplesIn,
  blackFrames,
  cardFrames,
};

if (require.main === module) {
  const [what, file, ...rest] = process.argv.slice(2);
  const reads = readWatch(fs.readFileSync(file, "utf8"));
  if (reads.length === 0) {
    console.error(`no reads in ${file}`);
    process.exit(1);
  }
  if (what === "black") {
    const [step, screenWidth, x, y, width, height, since = "0"] =
      rest.map(Number);
    const samples = samplesIn(step, screenWidth, { x, y, width, height });
    console.log(JSON.stringify(blackFrames(reads, samples, since)));
  } else if (what === "card") {
    console.log(JSON.stringify(cardFrames(reads, Number(rest[0]))));
  } else {
    console.error(
      "usage: screen_frames.cjs black FILE STEP SCREEN_WIDTH X Y W H [SINCE_MS] | card FILE T0",
    );
    process.exit(2);
  }
}
