#!/usr/bin/env bash
# The export engine's failures in the desktop program, on a take made by ffmpeg (eight seconds of
# a 640 x 360 test picture at 30 fps with a tone). The engine killed midway ends the run with an
# error in the dialog, and neither the file nor a part of it is left. Then, with no engine on
# PATH, the export runs in the studio's own page: the dialog says in one line that this is the
# slower path, and the file is whole (H.264 Constrained Baseline, the page's own encoder, with a
# frame for every 1/30 s and Opus as long as the video). Last, an engine that dies as it starts: the
# dialog quotes its last words beside the slower path's line.
source "$(dirname "$0")/desktop_common.sh"
source "$(dirname "$0")/export_common.sh"
home=$scratch/home
folder=$home/Videos/Pelko
out=$scratch/out
mkdir -p "$folder" "$out"

id=rec-1700000000000
ffmpeg -v error -f lavfi -i "testsrc2=s=640x360:r=30:d=8" -c:v libx264 -pix_fmt yuv420p -g 30 -bf 0 "$folder/$id.mp4"
ffmpeg -v error -f lavfi -i "sine=frequency=660:duration=8" -ac 2 -ar 48000 -c:a pcm_s16le "$folder/$id.system.wav"
jq -n --arg id "$id" '{id: $id, videoFile: ($id + ".mp4"), width: 640, height: 360, fps: 30,
  monitor: {x: 0, y: 0, width: 1920, height: 1080}, captureKind: "monitor", crop: null, mic: null,
  systemAudio: {file: ($id + ".system.wav"), offsetMs: 0}, pauses: [], startedAtMs: 1700000000000,
  durationMs: 8000, firstFrameOffsetMs: 0}' >"$folder/$id.meta.json"
length=$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$folder/$id.mp4")

bar_past() { wait_in main "(() => { const b = document.querySelector('.exp-modal .progress-bar > div'); return b && parseFloat(b.style.width) > $1; })()" "${2:-60}"; }

# The engine killed while it renders.
open_take
choose_export Good
start_export "$out/killed.mp4"
bar_past 10 || fail "the export did not get under way: $(in_main "document.querySelector('.exp-modal').textContent")"
engine=$(engine_of "$pid")
[ -n "$engine" ] || fail "no export engine runs during the export"
kill -KILL "$engine"
wait_in main "document.querySelector('.exp-modal .exp-error')" 20 ||
  fail "no error after the engine was killed: $(in_main "document.querySelector('.exp-modal').textContent")"
error=$(in_main "document.querySelector('.exp-modal .exp-error').textContent")
grep -q 'The export engine stopped (signal 9) before the export was done' <<<"$error" || fail "the error reads $error"
[ "$(in_main "$(button_in "Export MP4" ".exp-modal") !== undefined")" = true ] || fail "the dialog did not return to its choices"
sleep 1
[ -z "$(ls -A "$out")" ] || fail "the killed export left $(ls -A "$out")"
press_main "Cancel" ".exp-modal" || fail "the dialog could not be closed"
kill "$pid"
wait "$pid" || true

# No engine on PATH: the studio's own page exports.
empty=$scratch/no-engine
mkdir "$empty"
open_take PATH="$empty"
choose_export Good
start_export "$out/in-page.mp4"
bar_past 5 || fail "the in-page export did not get under way: $(in_main "document.querySelector('.exp-modal').textContent")"
said=$(in_main "document.querySelector('.exp-modal .exp-path-note') && document.querySelector('.exp-modal .exp-path-note').textContent")
[ "$said" = '"No export engine is available: exporting in this window, the slower path."' ] ||
  fail "the dialog does not say it takes the slower path: $said"
export_done 180
note=$(in_main "document.querySelector('.exp-note').textContent")
grep -q '· this window (Qt WebEngine [0-9.]* (Chromium [0-9]*))"$' <<<"$note" || fail "the done note reads $note"
video=$(probe_stream "$out/in-page.mp4" v:0)
audio=$(probe_stream "$out/in-page.mp4" a:0)
[ "$(field codec_name "$video")" = h264 ] && [ "$(field profile "$video")" = "Constrained Baseline" ] ||
  fail "video stream: $video"
[ "$(field width "$video")x$(field height "$video")" = 640x360 ] || fail "exported at $(field width "$video")x$(field height "$video")"
frames=$(field nb_read_frames "$video")
awk -v f="$frames" -v l="$length" 'BEGIN { d = f - l * 30; exit !(d <= 1 && d >= -1) }' || fail "$frames frames for $length s at 30 fps"
[ "$(field codec_name "$audio")" = opus ] || fail "audio stream: $audio"
awk -v a="$(field duration "$audio")" -v v="$(field duration "$video")" 'BEGIN { d = a - v; exit !(d <= 0.05 && d >= -0.05) }' ||
  fail "Opus lasts $(field duration "$audio") s beside $(field duration "$video") s of video"
[ "$(ls -A "$out")" = in-page.mp4 ] || fail "beside the file: $(ls -A "$out")"
kill "$pid"
wait "$pid" || true

# An engine that dies as it starts.
broken=$scratch/broken-engine
printf '#!/bin/sh\necho "engine: cannot open the display" >&2\nexit 3\n' >"$broken"
chmod +x "$broken"
open_take PELKO_EXPORT_ENGINE="$broken"
choose_export Good
start_export "$out/after-a-failed-start.mp4"
wait_in main "document.querySelector('.exp-modal .exp-path-note')" 60 ||
  fail "no note after the engine failed to start: $(in_main "document.querySelector('.exp-modal').textContent")"
said=$(in_main "document.querySelector('.exp-modal .exp-path-note').textContent")
grep -q '^"No export engine is available: exporting in this window, the slower path\. The export engine did not start: .*engine: cannot open the display"$' <<<"$said" ||
  fail "the dialog does not quote the engine's last words: $said"
export_done 180
echo "PASS"
