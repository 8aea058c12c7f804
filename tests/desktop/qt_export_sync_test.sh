#!/usr/bin/env bash
# The sound against the picture through the studio's export of the desktop program: a take made
# by ffmpeg (a 640 x 360 picture at 30 fps that flashes white, a system sound that beeps at the
# same instants and starts half a second before the first frame) with a project of two cuts and a
# 2x clip, each clip's output ending short of a whole frame. In the exported file every flash that
# the edit keeps starts within a frame of its beep, where the edit puts it, and the cut ones are gone.
# The export runs in the program's export engine.
source "$(dirname "$0")/desktop_common.sh"
source "$(dirname "$0")/export_common.sh"
home=$scratch/home
folder=$home/Videos/Pelko
out=$scratch/out
mkdir -p "$folder" "$out"

# Flashes (source seconds, on frame boundaries), four frames long; the beeps last as long.
flashes="1.0 2.0 3.0 4.0 5.5 6.5 7.5 8.5 9.5"
lit=$(for s in $flashes; do printf 'between(t,%s,%s)+' "$s" "$(awk -v s="$s" 'BEGIN { print s + 0.13 }')"; done)
lit=${lit%+}
# The sound starts 0.5 s before the first frame, so its beeps sit 0.5 s later in its own file.
heard=$(for s in $flashes; do printf 'between(t,%s,%s)+' "$(awk -v s="$s" 'BEGIN { print s + 0.5 }')" "$(awk -v s="$s" 'BEGIN { print s + 0.633 }')"; done)
heard=${heard%+}
id=rec-1700000000000
ffmpeg -v error -f lavfi -i "color=c=0x202020:s=640x360:r=30:d=10" \
  -vf "lutyuv=y=235:u=128:v=128:enable='$lit'" -c:v libx264 -pix_fmt yuv420p -g 30 -bf 0 "$folder/$id.mp4"
ffmpeg -v error -f lavfi -i "aevalsrc='0.5*sin(2*PI*1000*t)*($heard)|0.5*sin(2*PI*1000*t)*($heard)':s=48000:d=10.5" \
  -c:a pcm_s16le "$folder/$id.system.wav"
jq -n --arg id "$id" '{id: $id, videoFile: ($id + ".mp4"), width: 640, height: 360, fps: 30,
  monitor: {x: 0, y: 0, width: 1920, height: 1080}, captureKind: "monitor", crop: null, mic: null,
  systemAudio: {file: ($id + ".system.wav"), offsetMs: 0}, pauses: [], startedAtMs: 1700000000000,
  durationMs: 10500, firstFrameOffsetMs: 500}' >"$folder/$id.meta.json"
# Cuts at 2.4967..3.5 and 5.9967..7; the last clip at 2x. Each clip's output lasts 74.9 frames
# (2.4967, 2.4967 and 1.4967 s): a video of whole frames drifts from a sound cut to the seconds
# by nearly a frame at each cut.
jq -n '{version: 2, kind: "pelko-project", clips: [
  {id: "a", start: 0, end: 2.4967, speed: 1}, {id: "b", start: 3.5, end: 5.9967, speed: 1},
  {id: "c", start: 7, end: 9.9933, speed: 2}]}' >"$folder/$id.project.json"
# Where the edit puts each kept flash (output seconds): the cut ones at 3.0 and 6.5 have none.
expected="1.0 2.0 2.9967 4.4967 5.2433 5.7433 6.2433"

open_take
jq -e '[.clips[].speed] == [1, 1, 2]' "$folder/$id.project.json" >/dev/null || fail "the project lost its clips: $(cat "$folder/$id.project.json")"

choose_export Good
start_export "$out/sync.mp4"
export_done 120
note=$(in_main "document.querySelector('.exp-note').textContent")
grep -q 'export engine (Chromium [0-9]*)' <<<"$note" || fail "the export did not run in the export engine: $note"

# Onsets: the frames whose mean brightness rises past halfway, and the 5 ms windows whose level
# rises past -30 dB, as presentation times of the file.
flash_at=$(ffprobe -v error -f lavfi -i "movie=$out/sync.mp4,signalstats" \
  -show_entries frame=pts_time:frame_tags=lavfi.signalstats.YAVG -of csv=p=0 |
  awk -F, '{ t[NR] = $1; y[NR] = $2; if (NR == 1 || $2 < lo) lo = $2; if (NR == 1 || $2 > hi) hi = $2 }
    END { mid = (lo + hi) / 2; on = 0; for (i = 1; i <= NR; i++) { if (y[i] > mid && !on) print t[i]; on = y[i] > mid } }')
beep_at=$(ffmpeg -v error -i "$out/sync.mp4" -map 0:a -af \
  "aresample=48000,pan=mono|c0=c0,asetnsamples=n=240:p=0,astats=metadata=1:reset=1,ametadata=print:key=lavfi.astats.Overall.RMS_level:file=-" \
  -f null - | awk -F'[:= ]+' '/^frame/ { t = $6 } /RMS_level/ { on = ($2 != "-inf" && $2 + 0 > -30); if (on && !was) print t; was = on }')
[ "$(wc -w <<<"$flash_at")" = 7 ] || fail "flashes at $(echo $flash_at), expected near $expected"
[ "$(wc -w <<<"$beep_at")" = 7 ] || fail "beeps at $(echo $beep_at), expected near $expected"
pairs=$(paste <(tr ' ' '\n' <<<"$expected") <(echo "$flash_at") <(echo "$beep_at"))
echo "expected, flash, beep:"
echo "$pairs"
echo "$pairs" |
  awk -v frame="$(awk 'BEGIN { print 1 / 30 }')" '{
    if ($3 - $2 > frame + 0.005 || $2 - $3 > frame + 0.005) { printf "beep at %s s, %.0f ms from its flash at %s s\n", $3, 1000 * ($3 - $2), $2; bad = 1 }
    if ($2 - $1 > 2 * frame || $1 - $2 > 2 * frame) { printf "flash at %s s, expected near %s s\n", $2, $1; bad = 1 }
  } END { exit bad }' || fail "the sound is out of step with the picture"
echo "PASS"
