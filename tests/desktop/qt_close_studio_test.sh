#!/usr/bin/env bash
# Closing the studio with the launcher hidden, as the user does: one click of the pointer on the
# title bar's × right after an edit. The window is unmapped within 100 ms of the page's click (the X
# server's word, heard by $3), the desktop shows where it was, the edit reaches the project file,
# and the program then ends with 0.
source "$(dirname "$0")/desktop_common.sh"
source "$(dirname "$0")/export_common.sh"
probe=$3
colour=2060c0
"$probe" window "$colour" 0 0 1920 1080 >/dev/null &
helpers="$helpers $!"
home=$scratch/home
folder=$home/Videos/Pelko
mkdir -p "$folder"
id=rec-1765000000777
make_take "$id" 3

open_take
page main hide_launcher >/dev/null
press_main "Canvas & background" || fail "no Canvas tab"
wait_in main "$(button_in "Ocean")" || fail "no Ocean swatch"
window=$(mapped_window)
[ "$(wc -w <<<"$window")" -eq 1 ] || fail "expected main alone on the screen, found: $window"

# The × on the screen: the window's place plus the button's middle in the page.
read -r wx wy <<<"$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')"
read -r bx by <<<"$(in_main "(() => { const r = document.querySelector('.tb-close').getBoundingClientRect();
  return Math.round(r.left + r.width / 2) + ' ' + Math.round(r.top + r.height / 2); })()" | tr -d '"')"
xdotool mousemove $((wx + bx)) $((wy + by))
sleep 0.3
press_main "Ocean" || fail "Ocean could not be pressed"
# The page's own time of the click, in the program's log.
in_main "document.addEventListener('click', () => console.error('test-click ' + Date.now()), true)" >/dev/null
"$probe" unmapped "$window" >"$scratch/unmapped" &
helpers="$helpers $!"
for _ in $(seq 100); do grep -q watching "$scratch/unmapped" && break; sleep 0.05; done
xdotool click 1
for _ in $(seq 150); do [ "$(wc -l <"$scratch/unmapped")" -ge 2 ] && break; sleep 0.02; done
unmapped=$(sed -n 2p "$scratch/unmapped")
[ -n "$unmapped" ] || fail "the studio was still on the screen 3 s after its × was clicked"
clicked=$(grep -a -o 'test-click [0-9]*' "$log" | head -n 1 | cut -d' ' -f2)
[ -n "$clicked" ] || fail "the page saw no click"
gone=$((unmapped - clicked))
[ "$gone" -le 100 ] || fail "the studio was unmapped $gone ms after the page's click"
# And the user sees it go: the desktop where its middle was.
read -r ww wh <<<"$(xwininfo -id "$window" 2>/dev/null | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}' || true)"
x=$((wx + ${ww:-400} / 2)) y=$((wy + ${wh:-400} / 2))
for _ in $(seq 50); do [ "$("$probe" pixel $x $y)" = "$colour" ] && break; sleep 0.02; done
[ "$("$probe" pixel $x $y)" = "$colour" ] || fail "where the studio was the screen shows $("$probe" pixel $x $y)"

for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after its studio was closed"
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"
[ "$(jq -r '.style.background' "$folder/$id.project.json")" = ocean ] ||
  fail "the edit made before closing was lost: $(jq -r '.style.background' "$folder/$id.project.json")"
echo "PASS (unmapped $gone ms after the page's click)"
