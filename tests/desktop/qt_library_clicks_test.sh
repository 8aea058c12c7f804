#!/usr/bin/env bash
# The library of the desktop program clicked as a user would, with the pointer on the screen:
# the Sort box opens on one click and the window stays where it is; a right-click on a tile opens
# no menu, and one in the search field opens the field's edit menu, which Escape closes.
source "$(dirname "$0")/desktop_common.sh"
source "$(dirname "$0")/export_common.sh"
home=$scratch/home
folder=$home/Videos/Pelko
make_take rec-1765000000502 2

start_pelko HOME="$home" XDG_CONFIG_HOME="$home/.config"
for _ in $(seq 150); do
  page main window:label >/dev/null 2>&1 && page launcher window:label >/dev/null 2>&1 && break
  sleep 0.2
done
page main hide_launcher >/dev/null
page main show_studio >/dev/null
wait_in main "document.querySelector('.rec-tile:not(.rec-skeleton)') && document.querySelector('.lib-tools button.sel')" 30 ||
  fail "the take or the Sort box is not in the library"
main=""
for _ in $(seq 50); do
  main=$(mapped_window | tail -n 1)
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || fail "the main window is not mapped"

# Every mapped window of the program's (a menu is a window of its own), by X id.
mapped_of_ours() {
  for w in $(xwininfo -root -tree | awk '/^ +0x/ {print $1}'); do
    [ "$(map_state "$w" 2>/dev/null || true)" = IsViewable ] || continue
    if grep -q "= $pid\$" <<<"$(xprop -id "$w" _NET_WM_PID 2>/dev/null || true)"; then echo "$w"; fi
  done
}
corner() { xwininfo -id "$main" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x "," y}'; }
# The centre of the first element matching $1 on the screen, as "X Y".
centre_of() {
  local at
  at=$(in_main "(() => { const r = document.querySelector('$1').getBoundingClientRect(); return Math.round(r.left + r.width / 2) + ' ' + Math.round(r.top + r.height / 2); })()" | tr -d '"')
  local origin
  origin=$(corner)
  echo "$((${origin%,*} + ${at% *})) $((${origin#*,} + ${at#* }))"
}

before=$(corner)
read -r x y <<<"$(centre_of '.lib-tools button.sel')"
xdotool mousemove "$x" "$y" click 1
wait_in main "document.querySelector('.sel-list [role=option]')" 5 || fail "one click on the Sort box did not open its list"
sleep 0.5
[ "$(corner)" = "$before" ] || fail "the click on the Sort box moved the window from $before to $(corner)"
xdotool key Escape
wait_in main "!document.querySelector('.sel-list')" 5 || fail "Escape did not close the Sort list"

windows=$(mapped_of_ours | wc -l)
read -r x y <<<"$(centre_of '.rec-tile:not(.rec-skeleton)')"
xdotool mousemove "$x" "$y" click 3
sleep 1.5
[ "$(mapped_of_ours | wc -l)" -eq "$windows" ] || fail "a right-click on a tile opened a menu"

read -r x y <<<"$(centre_of '.lib-search')"
xdotool mousemove "$x" "$y" click 3
menu=""
for _ in $(seq 50); do
  [ "$(mapped_of_ours | wc -l)" -gt "$windows" ] && menu=1 && break
  sleep 0.1
done
[ -n "$menu" ] || fail "a right-click in the search field opened no edit menu"
xdotool key Escape
for _ in $(seq 50); do [ "$(mapped_of_ours | wc -l)" -eq "$windows" ] && break; sleep 0.1; done
[ "$(mapped_of_ours | wc -l)" -eq "$windows" ] || fail "Escape left the edit menu open"
[ "$(corner)" = "$before" ] || fail "the window moved from $before to $(corner)"
echo "PASS"
