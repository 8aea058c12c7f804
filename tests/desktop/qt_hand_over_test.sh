#!/usr/bin/env bash
# A second copy started at once, while the first is still bringing its launcher up: it hands over
# and ends with 0 without a window of its own, and the first copy shows main with its page, which
# had been held back for the launcher's first paint.
source "$(dirname "$0")/desktop_common.sh"
start_pelko
# Once the first copy listens, the second one is its second.
for _ in $(seq 100); do compgen -G "$scratch/run/*.sock" >/dev/null && break; sleep 0.05; done
compgen -G "$scratch/run/*.sock" >/dev/null || fail "the first copy made no hand-over socket"
second=0
XDG_RUNTIME_DIR="$scratch/run" PELKO_DEVTOOLS_PORT="$(free_port)" timeout 60 "$pelko" >>"$log" 2>&1 || second=$?
handed=$(date +%s%3N)
[ "$second" -eq 0 ] || fail "the second copy ended with $second"

shown=""
for _ in $(seq 150); do
  shown=$(page main --eval '!!document.querySelector(".main-window")' 2>/dev/null || true)
  [ "$shown" = true ] && [ "$(mapped_window | wc -l)" -eq 2 ] && break
  sleep 0.2
done
[ "$shown" = true ] || fail "main's page did not come up"
[ "$(mapped_window | wc -l)" -eq 2 ] || fail "$(mapped_window | wc -l) windows mapped, expected the launcher and main"
[ "$(ours | wc -l)" -eq 2 ] || fail "$(ours | wc -l) windows titled Pelko, expected two"

# Handed over well before the launcher painted, main's page started then, not at that paint. (The
# margin covers the main thread's turn between taking the hand-over and showing main.)
painted=$(page launcher --eval 'performance.timeOrigin + performance.getEntriesByName("first-contentful-paint")[0].startTime')
navigated=$(page main --eval 'performance.timeOrigin')
if node -e "process.exit($handed + 300 < $painted ? 0 : 1)"; then
  node -e "process.exit($navigated < $painted ? 0 : 1)" ||
    fail "main's page started at $navigated, at the launcher's first paint ($painted), not at the hand-over ($handed)"
else
  echo "note: the hand-over came after the launcher's first paint; its order is not checked"
fi
echo "PASS"
