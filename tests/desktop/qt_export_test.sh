#!/usr/bin/env bash
# A take exported from the studio of the desktop program: five seconds of a 640 x 360 window ($3)
# recorded with system sound through the launcher, opened in the studio as it stops, and exported
# at its own size through the dialog and the save dialog. The export runs in the program's export
# engine, which the done note names with its encoder. The dialog shows a growing bar, the time
# left and "✓ Export complete"; ffprobe reads H.264 High at that size with a frame for every
# 1/30 s of the edit and an Opus stream as long as the video. A second export cancelled midway
# returns to the choosing state with no error and leaves neither the file nor a part of it, and
# no engine running.
source "$(dirname "$0")/desktop_common.sh"
source "$(dirname "$0")/export_common.sh"
animation=$3
home=$scratch/home
out=$scratch/out
mkdir "$home" "$out"

"$animation" 300 200 640 360 managed >/dev/null &
helpers="$helpers $!"
# The system sound: a tone on the default output, whose monitor the take records.
ffmpeg -v error -f lavfi -i "sine=frequency=660:duration=30" -ar 48000 -ac 2 "$scratch/tone.wav"
paplay "$scratch/tone.wav" &
helpers="$helpers $!"

start_pelko HOME="$home" XDG_CONFIG_HOME="$home/.config"
in_launcher() { page launcher --eval "$1"; }
press_launcher() {
  [ "$(in_launcher "(() => { const b = $(button_in "$1"); if (!b || b.disabled) return false; b.click(); return true; })()")" = true ]
}
for _ in $(seq 150); do
  wait_in launcher "document.querySelector('.pick-card')" 0 && break
  sleep 0.2
done
press_launcher "Window" || fail "no Window tab"
wait_in launcher "[...document.querySelectorAll('.pick-card')].some((c) => c.title === 'Pelko test window')" ||
  fail "the test window is not listed"
in_launcher "[...document.querySelectorAll('.pick-card')].find((c) => c.title === 'Pelko test window').click()" >/dev/null
# On by default; turned on when a setting kept from before had it off.
wait_in launcher "$(button_in "System audio on")" 0 || press_launcher "System audio off" || fail "no system audio switch"
wait_in launcher "$(button_in "System audio on")" || fail "system audio did not turn on"
press_launcher "30" || fail "no 30 fps choice"
press_launcher "Record" || fail "Record could not be pressed"
wait_in launcher "document.querySelector('.pill-time').textContent === '00:05'" 30 || fail "the clock did not reach 00:05"
press_launcher "Stop" || fail "Stop could not be pressed"

# The take opens in the studio once its video and project are in.
wait_in main "document.querySelector('.save-ind[data-opened]')" 60 ||
  fail "the take did not open in the studio"
folder=$home/Videos/Pelko
id=$(basename "$(find "$folder" -name 'rec-*.mp4' -print -quit)" .mp4)
jq -e '.systemAudio.file' "$folder/$id.meta.json" >/dev/null || fail "the take has no system sound: $(cat "$folder/$id.meta.json")"
length=$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$folder/$id.mp4")

# The dialog's bar and stage, read every 30 ms while the export runs, with the play button's
# label after Space is pressed midway: the keys are idle while it runs.
space="window.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', code: 'Space', bubbles: true }))"
in_main "window.__bars = []; setInterval(() => {
  const bar = document.querySelector('.exp-modal .progress-bar > div');
  const stage = document.querySelector('.exp-modal .exp-stage');
  if (!bar) return;
  const width = parseFloat(bar.style.width);
  if (width > 20 && window.__played === undefined) { window.__played = false; $space; }
  const play = document.querySelector('.play-btn').getAttribute('aria-label');
  window.__bars.push([width, stage ? stage.textContent : '', play]);
}, 30)" >/dev/null
choose_export Good
start_export "$out/take.mp4"
wait_in main "document.querySelector('.exp-done')" 120 || fail "no export result: $(in_main "document.querySelector('.exp-modal').textContent")"
[ "$(in_main "document.querySelector('.exp-done').textContent")" = '"✓ Export complete"' ] || fail "no completion text"
bars=$(in_main "window.__bars")
jq -e '[.[][0]] as $w | ($w | length) >= 3 and ([range(1; $w | length) | $w[.] >= $w[. - 1]] | all) and ($w | unique | length) >= 3' \
  <<<"$bars" >/dev/null || fail "the bar did not grow: $bars"
# The time left shows once half a second of frames is in; a render of this short take may end first.
jq -e 'any(.[]; .[1] | test("^Rendering( · [0-9]+:[0-9]{2} left)?$")) and all(.[]; .[1] | (test("^Rendering") | not) or test("^Rendering( · [0-9]+:[0-9]{2} left)?$"))' \
  <<<"$bars" >/dev/null || fail "no rendering stage, or a malformed time left: $bars"
[ "$(in_main "window.__played")" = false ] || fail "Space was never pressed during the export"
jq -e 'all(.[]; .[2] == "Play")' <<<"$bars" >/dev/null || fail "Space played the take during the export: $bars"
[ "$(in_main "document.querySelector('.play-btn').getAttribute('aria-label')")" = '"Play"' ] || fail "playing after the export"

video=$(probe_stream "$out/take.mp4" v:0)
audio=$(probe_stream "$out/take.mp4" a:0)
[ "$(field codec_name "$video")" = h264 ] && [ "$(field profile "$video")" = High ] || fail "video stream: $video"
note=$(in_main "document.querySelector('.exp-note').textContent")
grep -q '· H\.264 High · export engine (Chromium [0-9]*)"$' <<<"$note" || fail "the done note names no engine and encoder: $note"
[ "$(field width "$video")x$(field height "$video")" = 640x360 ] || fail "exported at $(field width "$video")x$(field height "$video")"
frames=$(field nb_read_frames "$video")
awk -v f="$frames" -v l="$length" 'BEGIN { d = f - l * 30; exit !(d <= 1 && d >= -1) }' ||
  fail "$frames frames for $length s at 30 fps"
[ "$(field codec_name "$audio")" = opus ] || fail "audio stream: $audio"
awk -v a="$(field duration "$audio")" -v v="$(field duration "$video")" 'BEGIN { d = a - v; exit !(d <= 0.05 && d >= -0.05) }' ||
  fail "Opus lasts $(field duration "$audio") s beside $(field duration "$video") s of video"
# The sound is the take's tone, not silence.
level=$(ffmpeg -v info -i "$out/take.mp4" -map 0:a -af volumedetect -f null - 2>&1 | awk '/mean_volume/ {print $5}')
awk -v l="$level" 'BEGIN { exit !(l > -40) }' || fail "the export's sound is silent ($level dB)"

# A second export, cancelled as soon as its frames start.
press_main "Close" ".exp-modal" || fail "no Close button"
# Outside an export the same key plays and pauses.
in_main "$space" >/dev/null
wait_in main "document.querySelector('.play-btn').getAttribute('aria-label') === 'Pause'" || fail "Space did not play after the export"
in_main "$space" >/dev/null
wait_in main "document.querySelector('.play-btn').getAttribute('aria-label') === 'Play'" || fail "Space did not pause"
choose_export Good
in_main "window.__cancel = setInterval(() => {
  const bar = document.querySelector('.exp-modal .progress-bar > div');
  if (bar && parseFloat(bar.style.width) > 5) {
    [...document.querySelectorAll('.exp-modal button')].find((b) => b.textContent.trim() === 'Cancel').click();
    clearInterval(window.__cancel);
    window.__cancelledAt = parseFloat(bar.style.width);
  }
}, 5)" >/dev/null
start_export "$out/cancelled.mp4"
wait_in main "window.__cancelledAt !== undefined && $(button_in "Export MP4" ".exp-modal")" 60 ||
  fail "the cancelled export did not return to the choosing state"
at=$(in_main "window.__cancelledAt")
awk -v a="$at" 'BEGIN { exit !(a < 92) }' || fail "cancelled only at $at %"
[ "$(in_main "document.querySelector('.exp-modal .exp-error') === null")" = true ] ||
  fail "a cancel showed an error: $(in_main "document.querySelector('.exp-error').textContent")"
sleep 1
[ ! -e "$out/cancelled.mp4" ] || fail "the cancelled export left a file"
[ -z "$(ls -A "$out" | grep -v '^take\.mp4$')" ] || fail "the cancelled export left a part: $(ls -A "$out")"
for _ in $(seq 50); do [ -z "$(engine_of "$pid")" ] && break; sleep 0.2; done
[ -z "$(engine_of "$pid")" ] || fail "the export engine still runs after the cancel"
echo "PASS"
