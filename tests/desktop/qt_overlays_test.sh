#!/usr/bin/env bash
# The overlays on the desktop as the user sees it, read off the root window, with or without a
# compositing manager (run inside `scripts/desktop-session --compositor` for the second). The
# desktop is one colour ($3 paints it). The picker shows that colour under its tint and a drag
# across it gives the region; during a take the screen shows through the recording border, the
# pill's Stop button is on the screen, its window's corners and the idle launcher's show the
# desktop, and a click on Stop ends the take; without a compositor the countdown sits on a disc,
# and neither it nor the border ever covers the screen in black. The frames show the desktop
# where the border and the pill are. Without a compositor the shell and the border's page see one
# start and stop.
source "$(dirname "$0")/desktop_common.sh"
source "$(dirname "$0")/screen_common.sh"

# The idle launcher's window is cut to its rounded card: its corner shows the desktop.
read -r lx ly _ _ <<<"$(geometry "$launcher")"
wait_pixel $((lx + 2)) $((ly + 2)) "$colour" 4 || fail "the launcher's corner shows $(pixel $((lx + 2)) $((ly + 2)))"

# The picker: the desktop under a 25 % tint, and a drag across it.
[ "$(press "Area")" = true ] || fail "no Area tab"
in_launcher "document.querySelector('[title=\"Drag on the screen to choose an area\"]').click()" >/dev/null
dimmed=$(printf '%02x%02x%02x' $((16#20 * 3 / 4)) $((16#60 * 3 / 4)) $((16#c0 * 3 / 4)))
wait_pixel 960 540 "$dimmed" 6 || fail "under the picker the screen is $(pixel 960 540), not the dimmed $dimmed"
if [ "$want" = false ]; then
  [ "$(page picker --eval "!!document.querySelector('.picker-still')")" = true ] || fail "the picker has no still"
fi
xdotool mousemove 600 400 mousedown 1 mousemove 700 450 mousemove 1000 600 mouseup 1
wait_for "document.body.textContent.includes('400×200 · click to change')" ||
  fail "the drag gave no 400×200 region: $(in_launcher "document.body.textContent")"

# The take, over the whole screen.
[ "$(press "Screen")" = true ] || fail "no Screen tab"
[ "$(press "30")" = true ] || fail "no 30 fps choice"
[ "$(press "Record")" = true ] || fail "Record could not be pressed"
if [ "$want" = false ]; then
  # From Record until the countdown's disc shows in the middle of the screen, the screen shows
  # through the border's window (at 300,540) and the countdown's 540 px square outside its disc
  # (at 692,272): neither window is ever shown before it is cut.
  disc="" pressed=$(date +%s%3N)
  for _ in $(seq 200); do
    inside=$(pixel 300 540) corner=$(pixel 692 272) after=$(($(date +%s%3N) - pressed))
    near "$inside" "$colour" 4 || fail "$after ms after Record the border's window shows $inside inside it"
    near "$corner" "$colour" 4 || fail "$after ms after Record the countdown's window shows $corner outside its disc"
    near "$(pixel 1176 540)" 161616 6 && disc=1 && break
    sleep 0.025
  done
  [ -n "$disc" ] || fail "no countdown disc: the screen shows $(pixel 1176 540)"
fi
# The clock runs once the take has started; the checks of the countdown before may outlast its first
# second.
wait_for "(document.querySelector('.pill-time')?.textContent ?? '00:00') !== '00:00'" 60 ||
  fail "the take did not start"
near "$(pixel 960 540)" "$colour" 4 || fail "the screen's centre shows $(pixel 960 540) during the take, not $colour"
near "$(pixel 960 10)" "$colour" 4 || fail "inside the border's edge the screen shows $(pixel 960 10)"
near "$(pixel 2 8)" "$colour" 40 && fail "no corner bracket at the screen's corner"

read -r lx ly _ _ <<<"$(geometry "$launcher")"
near "$(pixel $((lx + 2)) $((ly + 2)))" "$colour" 4 || fail "the pill's window shows $(pixel $((lx + 2)) $((ly + 2))) in its corner"
stop=$(in_launcher "(() => { const r = document.querySelector('.pill-stop').getBoundingClientRect();
  const c = getComputedStyle(document.querySelector('.pill-stop')).backgroundColor.match(/\\d+/g).slice(0, 3);
  return [Math.round(r.left + 5), Math.round(r.top + r.height / 2), Math.round(r.left + r.width / 2),
    c.map((v) => Number(v).toString(16).padStart(2, '0')).join('')].join(' '); })()" | tr -d '"')
read -r edge_x mid_y centre_x accent <<<"$stop"
near "$(pixel $((lx + edge_x)) $((ly + mid_y)))" "$accent" 24 ||
  fail "the Stop button shows $(pixel $((lx + edge_x)) $((ly + mid_y))) on the screen, not $accent"
# One period of the top edge's dashes, read at one instant (they march): some pixels are the dash,
# the others its gap, which shows the screen where a compositor draws it.
dashes=0 gaps=0 seen=""
for p in $("$probe" pixel 100 2 16); do
  seen="$seen $p"
  if near "$p" "$accent" 24; then dashes=$((dashes + 1)); elif [ "$want" = false ] || near "$p" "$colour" 4; then gaps=$((gaps + 1)); fi
done
[ "$dashes" -ge 4 ] && [ "$gaps" -ge 4 ] || fail "the top edge is not dashed:$seen"
# Without a compositor the corner bracket fills both pixels of its cut alike (it pulses, so the
# two are read together), once its page has heard that none runs.
if [ "$want" = false ]; then
  for _ in $(seq 50); do
    outer=$(pixel 8 2) inner=$(pixel 8 3)
    near "$inner" "$outer" 24 && ! near "$inner" 000000 16 && break
    sleep 0.1
  done
  near "$inner" "$outer" 24 && ! near "$inner" 000000 16 || fail "the corner bracket's two pixels are $outer and $inner"
fi

if [ "$want" = false ]; then
  # A compositing manager that starts and stops during the take is seen both times, by the shell
  # and by the border's page.
  border_look() { page recborder --eval "document.querySelector('.recborder').className" | tr -d '"'; }
  [ "$(border_look)" = "recborder rb-solid" ] || fail "without a compositor the border is '$(border_look)'"
  xcompmgr -n >/dev/null 2>&1 &
  compositor=$!
  helpers="$helpers $compositor"
  for _ in $(seq 50); do [ "$(border_look)" = recborder ] && break; sleep 0.1; done
  [ "$(page launcher desktop:compositing | jq .value)" = true ] || fail "the shell missed the compositor's start"
  [ "$(border_look)" = recborder ] || fail "the border did not follow the compositor's start: '$(border_look)'"
  kill "$compositor"
  wait "$compositor" 2>/dev/null || true
  for _ in $(seq 50); do [ "$(border_look)" = "recborder rb-solid" ] && break; sleep 0.1; done
  [ "$(page launcher desktop:compositing | jq .value)" = false ] || fail "the shell missed the compositor's end"
  [ "$(border_look)" = "recborder rb-solid" ] || fail "the border did not follow the compositor's end: '$(border_look)'"
fi

sleep 1
xdotool mousemove $((lx + centre_x)) $((ly + mid_y)) click 1
for _ in $(seq 100); do
  [ "$(page main window:info '{"label":"main"}' | jq .value.visible)" = true ] && break
  sleep 0.1
done
[ "$(page main window:info '{"label":"main"}' | jq .value.visible)" = true ] || fail "a click on Stop did not end the take"

# The frames: the desktop where the border's lines and the pill were.
video=$(find "$home/Videos/Pelko" -name 'rec-*.mp4' -print -quit)
[ -s "$video" ] || fail "no screen video"
ffmpeg -loglevel error -ss 1 -i "$video" -frames:v 1 -f rawvideo -pix_fmt rgb24 "$scratch/frame.rgb"
[ "$(stat -c %s "$scratch/frame.rgb")" = $((1920 * 1080 * 3)) ] || fail "the frame is not 1920x1080"
frame_pixel() { od -An -tx1 -j $((($2 * 1920 + $1) * 3)) -N 3 "$scratch/frame.rgb" | tr -d ' \n'; }
for spot in "2 8" "8 2" "960 2" "1917 540" "960 1077" "$((lx + edge_x)) $((ly + mid_y))" "$((lx + centre_x)) $((ly + mid_y))" "960 540"; do
  read -r x y <<<"$spot"
  near "$(frame_pixel "$x" "$y")" "$colour" 24 || fail "the frame shows $(frame_pixel "$x" "$y") at $x,$y, not the desktop"
done
echo "PASS"
