#!/usr/bin/env bash
# Section clips and a background clip through the export engine of the desktop program. A 3 s take
# with four sections between its stretches, each a full-frame card of one imported clip (two MP4s
# with B-frames, one with its header last; a VP8 and a VP9 WebM), over a VP8 background clip that
# loops behind the recording. Every section clip's frame shows its clip and number as twelve light or
# dark blocks, every background frame its number as eight bands. The export is whole:
# ffprobe reads a frame for every 1/30 s of the edit; the studio logs that the recording and every
# clip were decoded in order and the done note names no stand-in; each exported frame shows the clip
# frame its time asks for, and sampled frames match ffmpeg's seek of the clip.
source "$(dirname "$0")/desktop_common.sh"
source "$(dirname "$0")/export_common.sh"
home=$scratch/home
folder=$home/Videos/Pelko
out=$scratch/out
mkdir -p "$folder" "$out"

id=rec-1700000000000
make_take "$id" 3
W=426 H=240
# Clip c's frame n shows n + 128 c: bit i lights the block at column i % 4, row i / 4. A clip runs
# 4 s, longer than its card, and the MP4s are padded to 20 Mbit/s, so that their readers are still
# holding their reads when the card ends.
blocks="if(bitand(N+128*%d\,pow(2\,floor(X*4/W)+4*floor(Y*3/H)))\,200\,50)"
clip() { printf "color=c=black:s=${W}x$H:r=30:d=4,format=yuv420p,geq=lum='$blocks':cb=128:cr=128" "$1"; }
x264=(-c:v libx264 -pix_fmt yuv420p -b:v 20M -minrate 20M -maxrate 20M -bufsize 4M -x264-params nal-hrd=cbr)
vpx=(-threads 1 -deadline realtime -cpu-used 8 -b:v 1M)
ffmpeg -v error -f lavfi -i "$(clip 0)" "${x264[@]}" -movflags +faststart "$folder/$id.media-1.mp4"
ffmpeg -v error -f lavfi -i "$(clip 1)" -c:v libvpx "${vpx[@]}" "$folder/$id.media-2.webm"
ffmpeg -v error -f lavfi -i "$(clip 2)" "${x264[@]}" "$folder/$id.media-3.mp4"
ffmpeg -v error -f lavfi -i "$(clip 3)" -c:v libvpx-vp9 "${vpx[@]}" "$folder/$id.media-4.webm"
# The background's frame n: bit i lights the band of rows 30 i to 30 i + 29. It lasts 2 s, so the
# take's last second shows it from its start again.
ffmpeg -v error -f lavfi \
  -i "color=c=black:s=${W}x$H:r=30:d=2,format=yuv420p,geq=lum='if(bitand(N\,pow(2\,floor(Y*8/H)))\,200\,50)':cb=128:cr=128" \
  -c:v libvpx "${vpx[@]}" "$folder/$id.media-5.webm"
for n in 1 2 3 4 5; do
  f=$(echo "$folder/$id.media-$n".*)
  [ "$(ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$f")" = $((n < 5 ? 120 : 60)) ] ||
    fail "$f was not made with its frames"
done
# The cards: a hero with nothing over its clip, cut in and out; the clip runs 0.4 x 0.2125 s behind
# the card's time, so each card frame asks for the middle of a clip frame. The backdrop is the clip
# as it is (no zoom, blur or dim) and the recording casts no shadow onto it.
jq -n --arg id "$id" '
  def card($n; $at): {id: "s\($n)", kind: "hero", mode: "between", at: $at, duration: 1.5,
    media: [{file: ("\($id).media-\($n)." + (if $n % 2 == 1 then "mp4" else "webm" end)), kind: "video", caption: ""}],
    mediaLayout: "single", transIn: "none", transOut: "none", transDur: 0.2125, motion: false, scrim: 0,
    title: "", subtitle: "", badge: "", logo: "", frame: "none", progress: false, overlay: "none", deco: "none"};
  {version: 2, kind: "pelko-project", clips: [{id: "a", start: 0, end: 3, speed: 1}],
   inserts: [card(1; 0.5), card(2; 1.0), card(3; 1.5), card(4; 2.0)],
   style: {background: "vid:\($id).media-5.webm", bgZoom: 1, bgBlur: 0, bgDim: 0, shadow: 0}}' >"$folder/$id.project.json"

open_take
jq -e '[.inserts[].media[0].file] | length == 4' "$folder/$id.project.json" >/dev/null ||
  fail "the project lost its sections: $(cat "$folder/$id.project.json")"
in_main "window.__said = []; const log = console.log; console.log = (...parts) => { window.__said.push(parts.join(' ')); log(...parts); }" >/dev/null
choose_export Good
start_export "$out/sections.mp4"
export_done 240
note=$(in_main "document.querySelector('.exp-note').textContent")
grep -q 'export engine (Chromium [0-9]*)' <<<"$note" || fail "the export did not run in the export engine: $note"
grep -qE 'seeked|not ready|missing|covered' <<<"$note" && fail "the done note names stand-ins: $note"
said=$(in_main "window.__said.find((line) => line.startsWith('[export] decoded in order: '))" || true)
decoded=$(jq -r '.[27:] | split(", ") | sort | join(" ")' <<<"$said" 2>/dev/null || true)
want=$(cd "$folder" && printf '%s\n' recording "$id".media-* | LC_ALL=C sort | xargs)
[ "$decoded" = "$want" ] || fail "the studio logs $said, not every video decoded in order: $(in_main "window.__said")"

video=$(probe_stream "$out/sections.mp4" v:0)
[ "$(field width "$video")x$(field height "$video")" = "${W}x$H" ] || fail "exported at $(field width "$video")x$(field height "$video")"
# The edit: 0.5 s stretches of the take between 1.5 s cards, then its last second.
frames=$(field nb_read_frames "$video")
[ "$frames" = 270 ] || fail "$frames frames for 9 s at 30 fps"

# Every exported frame against the clip frame its time shows: a card's frame k shows its clip's
# frame k - 3 (the first three its first), a stretch's frame at take time t, in the strip left of
# the recording's card, the background's frame presented at t modulo its length (WebM times are
# whole milliseconds, so a frame may start a little after its 1/30 s). A few card frames against
# ffmpeg's seek of the clip to the frame shown, by their mean difference in grey levels.
ffmpeg -v error -i "$out/sections.mp4" -f rawvideo -pix_fmt gray "$scratch/export.gray"
background=$folder/$id.media-5.webm
ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time -of csv=p=0 "$background" >"$scratch/background.pts"
loop=$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$background")
seeks=()
for spec in "1 5" "1 44" "2 20" "3 30" "4 8" "4 44"; do
  read -r n k <<<"$spec"
  file=$(jq -r ".inserts[$((n - 1))].media[0].file" "$folder/$id.project.json")
  at=$(awk -v j=$((k - 3)) 'BEGIN { printf "%.4f", j / 30 - 0.001 }')
  ffmpeg -v error -ss "$at" -i "$folder/$file" -frames:v 1 -f rawvideo -pix_fmt gray "$scratch/seek-$n-$k.gray"
  seeks+=("$n:$k:$scratch/seek-$n-$k.gray")
done
node - "$scratch/export.gray" "$W" "$H" "$scratch/background.pts" "$loop" "${seeks[@]}" <<'JS' || fail "the exported frames do not show the clips' frames"
const fs = require("fs");
const [file, w, h, ptsFile, loop, ...seeks] = process.argv.slice(2);
const [W, H, loopSec] = [Number(w), Number(h), Number(loop)];
const pts = fs.readFileSync(ptsFile, "utf8").trim().split("\n").map(Number);
const all = fs.readFileSync(file);
const size = W * H;
const frame = (i) => all.subarray(i * size, (i + 1) * size);
const patch = (f, cx, cy, rx, ry) => {
  let sum = 0;
  for (let y = cy - ry; y < cy + ry; y++) for (let x = cx - rx; x < cx + rx; x++) sum += f[y * W + x];
  return sum / (4 * rx * ry);
};
const bits = (levels) => levels.reduce((v, level, i) => v | ((level > 125 ? 1 : 0) << i), 0);
const blocksOf = (f) => bits([...Array(12)].map((_, i) => patch(f, Math.floor(((i % 4) + 0.5) * W / 4), Math.floor((Math.floor(i / 4) + 0.5) * H / 3), 8, 8)));
const bandsOf = (f) => bits([...Array(8)].map((_, i) => patch(f, 20, 30 * i + 15, 10, 6)));
// The entries in order: a stretch of the take (its start in seconds) or a card (its clip).
const entries = [["take", 0, 15], ["card", 0, 45], ["take", 0.5, 15], ["card", 1, 45], ["take", 1, 15], ["card", 2, 45], ["take", 1.5, 15], ["card", 3, 45], ["take", 2, 30]];
const wrong = [];
const cardFrames = new Map();
let i = 0;
for (const [kind, what, count] of entries) {
  for (let k = 0; k < count; k++, i++) {
    const f = frame(i);
    if (kind === "card") {
      const want = Math.max(0, k - 3) + 128 * what;
      const got = blocksOf(f);
      if (got !== want) wrong.push(`frame ${i} (card ${what + 1}, ${k}) shows clip ${(got >> 7) + 1} frame ${got & 127}, not frame ${want & 127}`);
      cardFrames.set(`${what + 1}:${k}`, f);
    } else {
      const t = what + k / 30;
      const want = pts.filter((p) => p <= (t % loopSec) + 1e-6).length - 1;
      const got = bandsOf(f);
      if (got !== want) wrong.push(`frame ${i} (take at ${t.toFixed(3)} s) shows background frame ${got}, not ${want}`);
    }
  }
}
const differences = [];
for (const spec of seeks) {
  const [n, k, path] = spec.split(":");
  const seek = fs.readFileSync(path);
  const f = cardFrames.get(`${n}:${k}`);
  let sum = 0;
  for (let p = 0; p < size; p++) sum += Math.abs(f[p] - seek[p]);
  const difference = sum / size;
  differences.push(`card ${n} frame ${k}: ${difference.toFixed(2)}`);
  if (!(difference < 1.5)) wrong.push(`card ${n} frame ${k} differs from the clip's seek by ${difference.toFixed(2)} grey levels`);
}
console.log(`mean differences from the seeks: ${differences.join(", ")}`);
if (wrong.length) {
  console.log(wrong.slice(0, 20).join("\n"));
  process.exit(1);
}
JS
echo "PASS"
