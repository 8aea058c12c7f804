#!/usr/bin/env bash
# The desktop program on an X server of the test's own, which ends 3 s into a take with both
# sounds, as at the end of a session: the toolkit then ends the program, and the take is stopped
# on the way out as the stop button stops it. The video has its frames, both WAVs true headers and
# their length (sox), the metadata the members of every stopped take and no "recovered" key, the
# pointer track what was tracked (a move before the end), and no side file is left. $3 is the
# animated window, $4 the golden metadata.
source "$(dirname "$0")/desktop_common.sh"
animation=$3
golden=$4
[ -n "${PULSE_SERVER:-}" ] || { echo "SKIP: no sound server (run inside scripts/desktop-session)"; exit 77; }

# The server picks a free display itself and names it once it listens, so the test never ends
# another test's server.
Xvfb -displayfd 3 -screen 0 1280x720x24 +extension RANDR -nolisten tcp -noreset 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
helpers="$helpers $xvfb"
for _ in $(seq 150); do grep -q '^[0-9]*$' "$scratch/display" 2>/dev/null && [ -n "$(cat "$scratch/display")" ] && break; sleep 0.1; done
display=":$(cat "$scratch/display")"
[ "$display" != ":" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"

# The sound devices kept running, as a desktop's are (a null device woken from suspension is
# slow to deliver its first sample).
for device in @DEFAULT_MONITOR@ @DEFAULT_SOURCE@; do
  parec -d "$device" --latency-msec=20 >/dev/null 2>&1 &
  helpers="$helpers $!"
done
for _ in $(seq 100); do
  pactl list short sources | grep -q SUSPENDED || break
  sleep 0.05
done
sleep 1.5

DISPLAY=$display "$animation" 100 100 400 300 >/dev/null &
helpers="$helpers $!"
home=$scratch/home
mkdir "$home"
start_pelko DISPLAY="$display" HOME="$home" XDG_CONFIG_HOME="$home/.config"

ready=""
for _ in $(seq 150); do
  ready=$(page launcher is_recording 2>/dev/null | jq -r '.ok' || true)
  [ "$ready" = true ] && break
  sleep 0.2
done
[ "$ready" = true ] || fail "the launcher's page did not answer"

started=$(page launcher start_recording \
  '{"options":{"mode":"monitor","monitorIndex":1,"fps":30,"mic":true,"systemAudio":true}}')
[ "$(jq -r .ok <<<"$started")" = true ] || fail "no take: $started"
id=$(jq -r .value <<<"$started")
sleep 1
DISPLAY=$display xdotool mousemove 321 123
sleep 2
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true

# The toolkit ends the program once it sees the server gone; the stop takes at most its usual time.
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$pid" 2>/dev/null || fail "the program still runs 10 s after its X server ended"
status=0
wait "$pid" || status=$?
pid=""
# An exit, not a crash.
[ "$status" -lt 128 ] || fail "the program ended with status $status"
if grep -q "could not be stopped" "$log"; then fail "the stop failed"; fi

folder=$home/Videos/Pelko
leftovers=$(find "$folder" -name '*.take' -o -name '*.index')
[ -z "$leftovers" ] || fail "side files left behind: $leftovers"
meta=$folder/$id.meta.json
[ -s "$meta" ] || fail "no metadata in $folder: $(ls "$folder")"
[ "$(jq -c keys_unsorted "$meta")" = "$(jq -c keys_unsorted "$golden")" ] ||
  fail "the metadata's members are $(jq -c keys_unsorted "$meta")"
[ "$(tail -c 1 "$meta" | od -An -c | tr -d ' ')" = "}" ] || fail "the metadata does not end with its brace"

duration=$(jq '.durationMs / 1000' "$meta")
awk -v d="$duration" 'BEGIN { exit !(d > 2.7 && d < 4.5) }' || fail "a take of $duration s"
video=$folder/$id.mp4
frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames \
  -of default=nw=1:nk=1 "$video")
expected=$(jq '(.durationMs - .firstFrameOffsetMs) / 1000 * .fps' "$meta")
awk -v f="$frames" -v e="$expected" 'BEGIN { exit !(f >= 0.6 * e && f <= 1.1 * e + 2) }' ||
  fail "the video has $frames frames, about $expected expected"
box_at() { grep -abo -m 1 "$1" "$video" | head -n 1 | cut -d: -f1; }
[ "$(box_at moov)" -lt "$(box_at mdat)" ] || fail "the video's index does not come before its media data"

sounds=""
u32_at() { od -An -tu4 -j "$2" -N 4 "$1" | tr -d ' '; }
for source in mic systemAudio; do
  [ "$(jq -r ".$source | type" "$meta")" = object ] || fail "no $source track: $(cat "$meta")"
  wav=$folder/$(jq -r ".$source.file" "$meta")
  size=$(stat -c %s "$wav")
  [ "$(u32_at "$wav" 4)" = $((size - 8)) ] || fail "$source: RIFF size $(u32_at "$wav" 4) in a file of $size"
  [ "$(u32_at "$wav" 64)" = $((size - 68)) ] || fail "$source: data size $(u32_at "$wav" 64) in a file of $size"
  seconds=$(soxi -V1 -D "$wav")
  want=$(jq ".durationMs / 1000 - .$source.offsetMs / 1000" "$meta")
  awk -v s="$seconds" -v w="$want" 'BEGIN { exit !(s > w - 0.5 && s < w + 0.5) }' ||
    fail "$source: $seconds s of sound, about $want expected"
  sounds="$sounds $source ${seconds}s"
done

jq -e '.samples | any(.[1] == 321 and .[2] == 123)' "$folder/$id.mouse.json" >/dev/null ||
  fail "the pointer's move is not in the track: $(head -c 300 "$folder/$id.mouse.json")"
echo "a take of ${duration}s: $frames frames (about $expected),$sounds, exit status $status"
echo "PASS"
