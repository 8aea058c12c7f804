#!/usr/bin/env bash
# Window commands on the desktop shell, seen through the X server: the launcher stays on top,
# hide and show unmap and map it, and brand_window sets the program icon.
source "$(dirname "$0")/desktop_common.sh"
start_pelko
call() { page "$@"; }

launcher=""
for _ in $(seq 150); do
  launcher=$(mapped_window | tail -n 1)
  [ -n "$launcher" ] && call launcher window:label >/dev/null 2>&1 && call main window:label >/dev/null 2>&1 && break
  sleep 0.2
done
[ -n "$launcher" ] || fail "no mapped launcher window"

grep -q _NET_WM_STATE_ABOVE <<<"$(xprop -id "$launcher" _NET_WM_STATE)" || fail "the launcher is not kept above"

answer=$(call main hide_launcher)
[ "$answer" = '{"id":1,"ok":true,"value":null}' ] || fail "hide_launcher answered $answer"
for _ in $(seq 50); do [ "$(map_state "$launcher")" = IsUnMapped ] && break; sleep 0.1; done
[ "$(map_state "$launcher")" = IsUnMapped ] || fail "hide_launcher left the window mapped"

call main show_launcher >/dev/null
for _ in $(seq 50); do [ "$(map_state "$launcher")" = IsViewable ] && break; sleep 0.1; done
[ "$(map_state "$launcher")" = IsViewable ] || fail "show_launcher did not map the window"

call launcher brand_window >/dev/null
# Read whole: a reader that stops early (head) kills xprop with SIGPIPE, which pipefail reports.
icon=$(xprop -id "$launcher" _NET_WM_ICON)
grep -q 'Icon (128 x 128)' <<<"$icon" || fail "no 128 x 128 program icon: ${icon:0:200}"

answer=$(call launcher exclude_window_from_capture '{"label":"Launcher"}')
grep -q "no window 'Launcher'" <<<"$answer" || fail "a label in other letter case answered $answer"
echo "PASS"
