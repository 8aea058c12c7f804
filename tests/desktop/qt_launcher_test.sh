#!/usr/bin/env bash
# The launcher in the desktop shell, seen through the X server: its idle window follows its card,
# Record turns it into a 372 x 60 pill above the bottom of the work area, and Stop hides it, shows
# main, brings the idle card back for the next show and leaves the screen video and the webcam clip
# (from Chromium's fake camera) in the recordings folder; the screen video has a frame for every
# turn while a window ($3) keeps the screen changing.
source "$(dirname "$0")/desktop_common.sh"
animation=$3
home=$scratch/home
mkdir "$home"
start_pelko HOME="$home" XDG_CONFIG_HOME="$home/.config" QTWEBENGINE_CHROMIUM_FLAGS="--use-fake-device-for-media-stream"
in_launcher() { page launcher --eval "$1"; }
# Waits inside the launcher's page, polling every 50 ms, until an expression is true (at most
# $2 seconds, 20 by default): one call however slow the machine, and no state is missed between
# two polls.
wait_for() {
  local poll="new Promise((resolve) => {
    const end = Date.now() + 1000 * ${2:-20};
    const tick = () => {
      let ok = false;
      try { ok = !!($1); } catch (e) {}
      if (ok || Date.now() > end) resolve(ok); else setTimeout(tick, 50);
    };
    tick();
  })"
  [ "$(in_launcher "$poll" 2>/dev/null || true)" = true ]
}
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} /Map State/ {s=$NF} END {print x, y, w, h, s}'
}
button() { echo "[...document.querySelectorAll('button')].find((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === '$1')"; }
press() { in_launcher "(() => { const b = $(button "$1"); if (!b || b.disabled) return false; b.click(); return true; })()"; }

launcher=""
for _ in $(seq 150); do
  launcher=$(mapped_window | tail -n 1)
  [ -n "$launcher" ] && wait_for "document.querySelector('.pick-card')" 0 && break
  sleep 0.2
done
[ -n "$launcher" ] || fail "no mapped launcher window"
wait_for "document.querySelector('.pick-card img')" || fail "no screen thumbnail arrived"

# The idle window is as tall as the card (within the 2 pixels it lets pass).
card=$(in_launcher "Math.ceil(document.querySelector('.launcher').getBoundingClientRect().height)")
for _ in $(seq 50); do
  read -r _ _ w h _ <<<"$(geometry "$launcher")"
  [ "$w" = 448 ] && [ $((h - card)) -le 1 ] && [ $((card - h)) -le 1 ] && break
  sleep 0.1
done
[ "$w" = 448 ] && [ $((h - card)) -le 1 ] && [ $((card - h)) -le 1 ] || fail "idle window ${w}x${h} for a card of $card"

[ "$(press "Webcam off")" = true ] || fail "no webcam switch"
wait_for "$(button "Webcam on")" || fail "the webcam did not turn on"

monitor=$(page launcher list_monitors | jq -c '.value[0]')
work_x=$(jq .workX <<<"$monitor")
work_y=$(jq .workY <<<"$monitor")
work_w=$(jq .workWidth <<<"$monitor")
work_h=$(jq .workHeight <<<"$monitor")
want="$((work_x + (work_w - 372) / 2)) $((work_y + work_h - 60 - 14)) 372 60 IsViewable"

"$animation" 40 40 320 240 >/dev/null &
helpers="$helpers $!"
# 30 frames a second, which a busy machine keeps up.
[ "$(press "30")" = true ] || fail "no 30 fps choice"
[ "$(press "Record")" = true ] || fail "Record could not be pressed"
wait_for "document.querySelector('.pill-bar')" || fail "no pill"
for _ in $(seq 50); do [ "$(geometry "$launcher")" = "$want" ] && break; sleep 0.1; done
[ "$(geometry "$launcher")" = "$want" ] || fail "pill at $(geometry "$launcher"), expected $want"
grep -q _NET_WM_STATE_ABOVE <<<"$(xprop -id "$launcher" _NET_WM_STATE)" || fail "the pill is not kept above"

# The clock runs once the take has started: after the countdown and the webcam's start, which can
# take a busy machine longer than the wait's default, and by then it may be past 00:01.
wait_for "(document.querySelector('.pill-time')?.textContent ?? '00:00') !== '00:00'" 60 || fail "the clock did not run"
[ "$(press "Stop")" = true ] || fail "Stop could not be pressed"

for _ in $(seq 100); do
  [ "$(page main window:info '{"label":"main"}' | jq .value.visible)" = true ] && break
  sleep 0.1
done
[ "$(page main window:info '{"label":"main"}' | jq .value.visible)" = true ] || fail "the studio window was not shown"
[ "$(geometry "$launcher" | awk '{print $5}')" = IsUnMapped ] || fail "after the stop the launcher is $(geometry "$launcher")"
# Shown again (the library's "New recording"), it is the idle card, centred.
page main show_launcher >/dev/null
for _ in $(seq 50); do
  read -r x _ w _ state <<<"$(geometry "$launcher")"
  [ "$state" = IsViewable ] && [ "$w" = 448 ] && break
  sleep 0.1
done
[ "$state" = IsViewable ] && [ "$w" = 448 ] && [ "$x" = $(((1920 - 448) / 2)) ] ||
  fail "shown again, the launcher is $(geometry "$launcher")"
wait_for "document.querySelector('.launcher') && !document.querySelector('.pill-bar')" || fail "no idle card after the stop"

folder=$home/Videos/Pelko
video=$(find "$folder" -name 'rec-*.mp4' -print -quit)
[ -s "$video" ] || fail "no screen video in $folder: $(ls "$folder")"
id=$(basename "$video" .mp4)
frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames \
  -of default=nw=1:nk=1 "$video")
[ "$(jq .fps "$folder/$id.meta.json")" = 30 ] || fail "recorded at $(jq .fps "$folder/$id.meta.json") fps, not the 30 chosen"
expected=$(jq '(.durationMs - .firstFrameOffsetMs) / 1000 * .fps' "$folder/$id.meta.json")
awk -v f="$frames" -v e="$expected" 'BEGIN { exit !(f >= 0.6 * e && f <= 1.1 * e + 2) }' ||
  fail "the screen video has $frames frames, about $expected expected"
[ "$(head -c 4 "$folder/$id.webcam.webm" | od -An -tx1 | tr -d ' \n')" = 1a45dfa3 ] || fail "no WebM webcam clip"
jq -e '.startEpochMs > 0 and (keys == ["startEpochMs"])' "$folder/$id.webcam.json" >/dev/null || fail "bad webcam timing"
echo "PASS"
