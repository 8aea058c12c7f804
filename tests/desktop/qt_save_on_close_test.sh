#!/usr/bin/env bash
# An edit made just before the studio is closed reaches the project file: a background chosen in
# the studio of the desktop program, the window closed from its title bar at once (the launcher
# hidden, so the program ends), and the take opened again in a new run shows that background.
# The same for an edit followed at once by SIGTERM.
source "$(dirname "$0")/desktop_common.sh"
source "$(dirname "$0")/export_common.sh"
home=$scratch/home
folder=$home/Videos/Pelko
mkdir -p "$folder"
id=rec-1765000000501
make_take "$id" 3

# Starts the program and opens the take in the studio of its main window, its first save done.
open_take() {
  start_pelko HOME="$home" XDG_CONFIG_HOME="$home/.config"
  for _ in $(seq 150); do
    page main window:label >/dev/null 2>&1 && page launcher window:label >/dev/null 2>&1 && break
    sleep 0.2
  done
  page main hide_launcher >/dev/null
  page main show_studio >/dev/null
  wait_in main "document.querySelector('.rec-tile')" 30 || fail "the take is not in the library"
  in_main "document.querySelector('.rec-tile').click()" >/dev/null
  wait_in main "document.querySelector('.save-ind[data-opened]')" 60 ||
    fail "the take did not open in the studio"
  press_main "Canvas & background" || fail "no Canvas tab"
  wait_in main "$(button_in "$1")" || fail "no $1 swatch"
}
stored_background() { jq -r '.style.background' "$folder/$id.project.json"; }
ended_within() {
  for _ in $(seq "$(($1 * 10))"); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

# Closed from the title bar within the autosave's wait.
open_take "Ocean"
[ "$(stored_background)" != ocean ] || fail "the project held the edit before it was made"
press_main "Ocean" || fail "Ocean could not be pressed"
# Clicked after the call returns: a window that goes at once takes its page along.
in_main "setTimeout(() => document.querySelector('.tb-close').click(), 0)" >/dev/null
ended_within 5 || fail "the program did not end after its studio was closed"
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"
[ "$(stored_background)" = ocean ] || fail "the edit made before closing was lost: $(stored_background)"

# Opened again, the studio shows it.
open_take "Cherry"
wait_in main "document.querySelector('.swatch.active') && document.querySelector('.swatch.active').title === 'Ocean'" ||
  fail "the reopened studio does not show the background chosen before closing"

# An edit followed at once by SIGTERM.
press_main "Cherry" || fail "Cherry could not be pressed"
kill -TERM "$pid"
ended_within 5 || fail "the program did not end on SIGTERM"
wait "$pid" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status on SIGTERM"
[ "$(stored_background)" = cherry ] || fail "the edit made before SIGTERM was lost: $(stored_background)"
echo "PASS"
