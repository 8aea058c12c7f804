#!/usr/bin/env bash
# A second copy started at once, while the first is still bringing its launcher up: it hands over
# and ends with 0 without a window of its own, and the first copy shows main with its page, which
# had been held back for the launcher's first paint.
source "$(dirname "$0")/desktop_common.sh"
start_pelko
started=$(date +%s%N)
second=0
XDG_RUNTIME_DIR="$scratch/run" PELKO_DEVTOOLS_PORT="$(free_port)" timeout 60 "$pelko" >>"$log" 2>&1 || second=$?
[ "$second" -eq 0 ] || fail "the second copy ended with $second"
echo "second copy handed over after $((($(date +%s%N) - started) / 1000000)) ms"

shown=""
for _ in $(seq 150); do
  shown=$(page main --eval '!!document.querySelector(".main-window")' 2>/dev/null || true)
  [ "$shown" = true ] && [ "$(mapped_window | wc -l)" -eq 2 ] && break
  sleep 0.2
done
[ "$shown" = true ] || fail "main's page did not come up"
[ "$(mapped_window | wc -l)" -eq 2 ] || fail "$(mapped_window | wc -l) windows mapped, expected the launcher and main"
[ "$(ours | wc -l)" -eq 2 ] || fail "$(ours | wc -l) windows titled Pelko, expected two"
echo "PASS"
